#pragma once

#include "DisplayFrame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A frame buffer as the common display libraries hold it: the SSD1306's
// page bytes (Adafruit_SSD1306's buffer, u8g2's tiles), rows of bits with
// the leftmost pixel in the top bit (Adafruit GFX's drawBitmap) or the
// bottom bit (XBM, u8g2's drawXBM), RGB565 as 16-bit words (drawRGBBitmap,
// TFT_eSPI's pushImage) or as bytes in wire order, big-endian, and RGB666
// as three bytes a pixel, as the TFTs take them.
enum class TFrameLayout { Pages, RowsMsbFirst, RowsLsbFirst, Rgb565Words, Rgb565Bytes, Rgb666Bytes };

struct TFrameLayoutName {
    TFrameLayout Layout;
    const char* Name;
    bool Colour;
};
inline constexpr std::array<TFrameLayoutName, 6> FrameLayouts = {{
    {TFrameLayout::Pages, "pages", false},
    {TFrameLayout::RowsMsbFirst, "rows-msb", false},
    {TFrameLayout::RowsLsbFirst, "rows-lsb", false},
    {TFrameLayout::Rgb565Words, "rgb565", true},
    {TFrameLayout::Rgb565Bytes, "rgb565-be", true},
    {TFrameLayout::Rgb666Bytes, "rgb666", true},
}};
std::optional<TFrameLayout> FrameLayoutNamed(const std::string& Name);
const char* FrameLayoutName(TFrameLayout Layout);

// The frame's bytes in the layout (words little-endian, as a C compiler on
// the common microcontrollers stores them).
std::vector<uint8_t> FrameBytes(const TDisplayFrame& Frame, TFrameLayout Layout);
// A C source file declaring the frame as Name[], with its size and layout
// said above it. Name must be a C identifier.
std::string FrameCArray(const TDisplayFrame& Frame, TFrameLayout Layout, const std::string& Name);
bool IsCIdentifier(const std::string& Name);
