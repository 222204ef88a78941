#pragma once

#include "DisplayDriver.h"
#include "DisplayFrame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A frame or sprite as the common display libraries take it: the SSD1306's
// page bytes (Adafruit_SSD1306's buffer, u8g2's tiles), rows of bits with
// the leftmost pixel in the top bit (Adafruit GFX's drawBitmap) or the
// bottom bit (XBM: u8g2's drawXBMP, Adafruit GFX's drawXBitmap), RGB565 as
// 16-bit words (drawRGBBitmap, TFT_eSPI's pushImage) or as bytes in wire
// order, big-endian, and RGB666 as three bytes a pixel, as the TFTs take them.
enum class TFrameLayout { Pages, RowsMsbFirst, RowsLsbFirst, Rgb565Words, Rgb565Bytes, Rgb666Bytes };

struct TFrameLayoutName {
    TFrameLayout Layout;
    const char* Name;
    bool Colour;
    // The TFTs' pixel format the layout holds (the OLEDs' layouts: none).
    std::optional<TTftPixels> Pixels;
    // The library calls that read it from flash (PROGMEM on an AVR), {name},
    // {w} and {h} for the array and its size; empty where the libraries take
    // it from RAM or it goes to the wire as it is.
    const char* FlashCall;
};
inline constexpr std::array<TFrameLayoutName, 6> FrameLayouts = {{
    {TFrameLayout::Pages, "pages", false, std::nullopt, ""},
    {TFrameLayout::RowsMsbFirst, "rows-msb", false, std::nullopt,
        "Adafruit GFX: display.drawBitmap(x, y, {name}, {w}, {h}, colour);"},
    {TFrameLayout::RowsLsbFirst, "rows-lsb", false, std::nullopt,
        "u8g2: u8g2.drawXBMP(x, y, {w}, {h}, {name}); Adafruit GFX: display.drawXBitmap(x, y, {name}, {w}, {h}, "
        "colour);"},
    {TFrameLayout::Rgb565Words, "rgb565", true, TTftPixels::Rgb565,
        "Adafruit GFX: tft.drawRGBBitmap(x, y, {name}, {w}, {h});"},
    {TFrameLayout::Rgb565Bytes, "rgb565-be", true, TTftPixels::Rgb565, ""},
    {TFrameLayout::Rgb666Bytes, "rgb666", true, TTftPixels::Rgb666, ""},
}};
std::optional<TFrameLayout> FrameLayoutNamed(const std::string& Name);
const char* FrameLayoutName(TFrameLayout Layout);
const TFrameLayoutName& FrameLayoutFacts(TFrameLayout Layout);
// The controller's own layout: the OLEDs' pages, the TFTs' pixel format.
TFrameLayout DefaultFrameLayout(const TDisplaySetup& Setup);
// Whether the layout holds what the module shows: one bit on the OLEDs,
// the pixel format on the TFTs.
bool LayoutFitsSetup(TFrameLayout Layout, const TDisplaySetup& Setup);

// What an export is beyond its layout, for the bytes and for the comment
// that says what they are.
struct TFrameExport {
    // Lit and unlit swapped (the TFTs' colours inverted), as image2cpp's
    // "invert image colors".
    bool Invert = false;
    // A picture at its own size rather than the panel's frame.
    bool Sprite = false;
    // Quarter turns clockwise of the picture on the glass.
    int Rotation = 0;
};

// The size a W x H picture takes as a sprite no larger than the frame:
// its own, or scaled down keeping its shape (as the pictures are fitted).
// A side that would be under a pixel is 0.
struct TSpriteSize {
    int Width, Height;
};
TSpriteSize SpriteSize(int Width, int Height, int FrameWidth, int FrameHeight);

// The frame's bytes in the layout (words little-endian, as a C compiler on
// the common microcontrollers stores them).
std::vector<uint8_t> FrameBytes(const TDisplayFrame& Frame, TFrameLayout Layout, bool Invert = false);
// A C source file declaring the frame as Name[], with its size, layout and
// the library call that takes it said above it; in flash (PROGMEM, defined
// away off the AVRs and ESPs) for the layouts the libraries read from flash.
// Name must be a C identifier.
std::string FrameCArray(
    const TDisplayFrame& Frame, TFrameLayout Layout, const std::string& Name, const TFrameExport& Export = {});
bool IsCIdentifier(const std::string& Name);
