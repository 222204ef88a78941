#pragma once

#include "DisplayFrame.h"

#include "chips/DisplayControllers.h"
#include "chips/DisplayModules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSession;

// The OLEDs' and TFTs' commands as the program frames them: D/C set, then
// one chip-select frame of bytes through the port's SPI frames (whole USB
// transfers on an adapter with an SPI engine), MSB first, mode 0.
enum class TTftPixels { Rgb565, Rgb666 };

struct TDisplaySetup {
    TDisplayController Controller = TDisplayController::Ssd1306;
    TDisplayPanel Panel = DefaultPanel(TDisplayController::Ssd1306);
    // Quarter turns clockwise of the picture on the glass: the TFTs turn
    // through MADCTL, the OLEDs turn the frame before it is sent.
    int Rotation = 0;
    TTftPixels Pixels = TTftPixels::Rgb565;
    // A module's mounting; none for a bare controller, whose bytes stay
    // those of the data sheet's own orientation on an RGB filter.
    std::optional<TDisplayMount> Mount = std::nullopt;
};

// The setup for a module: its controller, glass and mounting.
TDisplaySetup ModuleSetup(const TDisplayModule& Module, int Rotation = 0);
TDisplayMount MountOf(const TDisplaySetup& Setup);

bool IsColour(const TDisplaySetup& Setup);
// A colour as the panel shows it: the TFTs' as it is, the OLEDs' lit from
// half grey up (OneBitColour), as a picture's threshold.
uint32_t PanelColour(const TDisplaySetup& Setup, uint32_t Colour);
// The frame's width and height: the panel's, exchanged for a quarter turn.
int FrameWidth(const TDisplaySetup& Setup);
int FrameHeight(const TDisplaySetup& Setup);
// The bytes a frame puts into the controller's RAM, in the order they go:
// the OLEDs' page bytes (bit 0 the top row), the TFTs' pixels in the chosen
// format, big-endian.
std::vector<uint8_t> FrameWireBytes(const TDisplaySetup& Setup, const TDisplayFrame& Frame);
// MADCTL for the rotation on a bare controller.
uint8_t TftMadctl(int Rotation);
// MADCTL for the setup: the rotation's, mirrored as the glass is mounted
// (mirrors compose), BGR on a BGR filter.
uint8_t TftMadctl(const TDisplaySetup& Setup);
// The window's first column and row in the setup's MADCTL addressing.
struct TTftWindow {
    int Column, Row;
};
TTftWindow TftWindow(const TDisplaySetup& Setup);

// What the controller was last told of the rotation, as far as the sender
// knows: a run that did not initialise it knows nothing (a kept glass).
struct TDisplayTold {
    std::optional<int> Rotation;
};

// How much of a frame went out: all of it, or the bytes before the session
// asked to stop (asked between pieces, so a stop comes within milliseconds).
struct TFrameSent {
    size_t Sent = 0;
    size_t Total = 0;
    bool Whole() const { return Sent == Total; }
};

// A reset pulse, then the controller's set-up for the panel and rotation:
// awake, display on, addressing and pixel format as the frames need.
void DisplayInitialise(TSession& Session, const TDisplaySetup& Setup, TDisplayTold* Told = nullptr);
// The frame into the panel's part of the RAM; Frame is FrameWidth x FrameHeight.
// A TFT is sent MADCTL first unless Told says it has the rotation already (as
// Adafruit's setRotation sends it each time); the OLEDs turn the frame itself.
TFrameSent DisplaySendFrame(
    TSession& Session, const TDisplaySetup& Setup, const TDisplayFrame& Frame, TDisplayTold* Told = nullptr);
// The whole panel in one colour (black clears it).
TFrameSent DisplayFill(TSession& Session, const TDisplaySetup& Setup, uint32_t Colour, TDisplayTold* Told = nullptr);
// The OLEDs' contrast (0..255); the TFTs have none (their backlight sets
// the brightness): false, nothing sent.
bool DisplayContrast(TSession& Session, const TDisplaySetup& Setup, uint8_t Contrast);
// The picture shown inverted or as drawn.
void DisplayInvert(TSession& Session, const TDisplaySetup& Setup, bool Inverted);
