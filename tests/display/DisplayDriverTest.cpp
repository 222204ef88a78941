// The display core's commands against the bench's models: what a frame
// sent shows on the glass, for each controller, panel and rotation.
#include "display/DisplayDriver.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TDriverCase {
    const char* Name;
    TDisplayController Controller;
    TDisplayPanel Panel;
    int Rotation;
    TTftPixels Pixels = TTftPixels::Rgb565;
};

// A frame no turn or mirror leaves the same: each pixel's colour from its
// place, and on the OLEDs a lit pixel where that colour's blue is odd.
uint32_t PatternAt(int X, int Y)
{
    return uint32_t((X * 37 + Y * 11) & 0xFF) << 16 | uint32_t((X * 5 + Y * 53) & 0xFF) << 8
        | uint32_t(((X ^ Y) * 3 + X / 7) & 0xFF);
}

// Where frame pixel (X, Y) shows on the glass for the rotation.
std::pair<int, int> OnGlass(const TDisplayPanel& Panel, int Rotation, int X, int Y)
{
    switch (Rotation) {
    case 1:
        return {Panel.Width - 1 - Y, X};
    case 2:
        return {Panel.Width - 1 - X, Panel.Height - 1 - Y};
    case 3:
        return {Y, Panel.Height - 1 - X};
    default:
        break;
    }
    return {X, Y};
}

class DisplayDriver : public ::testing::TestWithParam<TDriverCase> { };

TEST_P(DisplayDriver, AFrameShowsOnTheGlassTurnedAsAsked)
{
    const TDriverCase& Case = GetParam();
    TSimulatedBench Sim;
    Sim.ChooseDisplay(Case.Controller, Case.Panel);
    Sim.Pin(TSimulatedBench::TDevice::Display);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    OpenPortAccess(Session);
    const TDisplaySetup Setup{Case.Controller, Case.Panel, Case.Rotation, Case.Pixels};
    DisplayInitialise(Session, Setup);
    TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X) {
            const uint32_t Colour = PatternAt(X, Y);
            Frame.Set(X, Y, IsColour(Setup) || (Colour & 1) ? Colour : 0);
        }
    DisplaySendFrame(Session, Setup, Frame);
    Session.Port().Flush();
    const TDisplayModel& Display = Sim.Display();
    const bool Wide = Case.Pixels == TTftPixels::Rgb666;
    int Wrong = 0;
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X) {
            const auto [GX, GY] = OnGlass(Case.Panel, Case.Rotation, X, Y);
            const uint32_t Shown = Display.PixelShown(GX, GY);
            const uint32_t Sent = Frame.At(X, Y);
            // The glass shows what the pixel format kept of the colour.
            const uint32_t Kept = Wide ? 0xFCFCFC : 0xF8FCF8;
            const bool Right = IsColour(Setup) ? (Shown & Kept) == (Sent & Kept) : (Shown != 0) == (Sent != 0);
            if (!Right && ++Wrong <= 3)
                ADD_FAILURE() << "frame " << X << "," << Y << " on the glass at " << GX << "," << GY << ": sent "
                              << std::hex << Sent << ", shown " << Shown;
        }
    EXPECT_EQ(Wrong, 0);
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << "the bench log says: " << Entry.Text;
}

INSTANTIATE_TEST_SUITE_P(Controllers, DisplayDriver,
    ::testing::Values(TDriverCase{"Ssd1306", TDisplayController::Ssd1306, {128, 64, 0, 0}, 0},
        TDriverCase{"Ssd1306Small", TDisplayController::Ssd1306, {128, 32, 0, 0}, 0},
        TDriverCase{"Ssd1306Turned", TDisplayController::Ssd1306, {128, 64, 0, 0}, 1},
        TDriverCase{"Ssd1306UpsideDown", TDisplayController::Ssd1306, {128, 64, 0, 0}, 2},
        TDriverCase{"Sh1106", TDisplayController::Sh1106, {128, 64, 2, 0}, 0},
        TDriverCase{"Sh1106Turned", TDisplayController::Sh1106, {128, 64, 2, 0}, 3},
        TDriverCase{"St7735GreenTab", TDisplayController::St7735, {128, 160, 2, 1}, 0},
        TDriverCase{"St7735Square", TDisplayController::St7735, {128, 128, 2, 3}, 1},
        TDriverCase{"St7789Square", TDisplayController::St7789, {240, 240, 0, 0}, 0},
        TDriverCase{"St7789SquareUpsideDown", TDisplayController::St7789, {240, 240, 0, 0}, 2},
        TDriverCase{"St7789Narrow", TDisplayController::St7789, {135, 240, 52, 40}, 1},
        TDriverCase{"St7789Narrow270", TDisplayController::St7789, {135, 240, 52, 40}, 3},
        TDriverCase{"Ili9341", TDisplayController::Ili9341, {240, 320, 0, 0}, 0},
        TDriverCase{"Ili9341Landscape", TDisplayController::Ili9341, {240, 320, 0, 0}, 1},
        TDriverCase{"Ili9341Rgb666", TDisplayController::Ili9341, {240, 320, 0, 0}, 2, TTftPixels::Rgb666}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
