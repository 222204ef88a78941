// The display core's commands against the bench's models: what a frame
// sent shows on the glass, for each controller, panel and rotation.
#include "display/DisplayDriver.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/OpcodeWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TDriverCase {
    const char* Name;
    TDisplayController Controller;
    TDisplayPanel Panel;
    int Rotation;
    TTftPixels Pixels = TTftPixels::Rgb565;
    // The rotation the controller was set up with, when another: a turn
    // chosen after the set-up goes with the frame.
    int InitRotation = -1;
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

// The bench with the module hung on it, and a session over its port.
struct TModuleOnBench {
    TModuleOnBench(TDisplayController Controller, const TDisplayPanel& Panel)
    {
        Sim.ChooseDisplay(Controller, Panel);
        Sim.Pin(TSimulatedBench::TDevice::Display);
        OpenPortAccess(Session);
    }
    TSimulatedBench Sim;
    TSession Session{Sim.Bench, Sim.Bench.Clock()};
};

class DisplayDriver : public ::testing::TestWithParam<TDriverCase> { };

TEST_P(DisplayDriver, AFrameShowsOnTheGlassTurnedAsAsked)
{
    const TDriverCase& Case = GetParam();
    TModuleOnBench Module(Case.Controller, Case.Panel);
    TSimulatedBench& Sim = Module.Sim;
    TSession& Session = Module.Session;
    const TDisplaySetup Setup{Case.Controller, Case.Panel, Case.Rotation, Case.Pixels};
    TDisplaySetup SetUpAs = Setup;
    if (Case.InitRotation >= 0)
        SetUpAs.Rotation = Case.InitRotation;
    TDisplayTold Told;
    DisplayInitialise(Session, SetUpAs, &Told);
    TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X) {
            const uint32_t Colour = PatternAt(X, Y);
            Frame.Set(X, Y, IsColour(Setup) || (Colour & 1) ? Colour : 0);
        }
    EXPECT_TRUE(DisplaySendFrame(Session, Setup, Frame, &Told).Whole());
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
        TDriverCase{"Ili9341Rgb666", TDisplayController::Ili9341, {240, 320, 0, 0}, 2, TTftPixels::Rgb666},
        TDriverCase{"Ili9341TurnedAfterInit", TDisplayController::Ili9341, {240, 320, 0, 0}, 1, TTftPixels::Rgb565, 0},
        TDriverCase{
            "St7789NarrowTurnedAfterInit", TDisplayController::St7789, {135, 240, 52, 40}, 3, TTftPixels::Rgb565, 0},
        TDriverCase{
            "St7735UpsideDownAfterATurn", TDisplayController::St7735, {128, 160, 2, 1}, 2, TTftPixels::Rgb565, 1},
        TDriverCase{
            "Ili9341BackUprightAfterInit", TDisplayController::Ili9341, {240, 320, 0, 0}, 0, TTftPixels::Rgb565, 3},
        TDriverCase{"Sh1106TurnedAfterInit", TDisplayController::Sh1106, {128, 64, 2, 0}, 1, TTftPixels::Rgb565, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// MADCTL goes with a frame when the controller was not told the rotation,
// or not by this sender (a kept glass), and not again once it was.
TEST(DisplayTold, MadctlGoesWhereTheControllersRotationIsNotKnownToBeTheFrames)
{
    const TDisplayPanel Panel = DefaultPanel(TDisplayController::Ili9341);
    TModuleOnBench Module(TDisplayController::Ili9341, Panel);
    TSimulatedBench& Sim = Module.Sim;
    TSession& Session = Module.Session;
    TOpcodeWatch Watch;
    Sim.Bench.AttachTraceSink(&Watch);
    TDisplaySetup Setup{TDisplayController::Ili9341, Panel, 0};
    TDisplayTold Told;
    DisplayInitialise(Session, Setup, &Told);
    constexpr uint8_t Madctl = 0x36;
    EXPECT_EQ(Watch.Count(Madctl), 1u);
    const struct {
        int Rotation;
        bool Known;
        size_t Madctls; // by then
    } Frames[] = {{0, true, 1}, {1, true, 2}, {1, true, 2}, {1, false, 3}, {3, true, 4}};
    for (const auto& Frame : Frames) {
        Setup.Rotation = Frame.Rotation;
        DisplayFill(Session, Setup, 0, Frame.Known ? &Told : nullptr);
        Session.Port().Flush();
        EXPECT_EQ(Watch.Count(Madctl), Frame.Madctls) << "turned " << Frame.Rotation;
    }
    EXPECT_EQ(Told.Rotation, 3);
    Sim.Bench.AttachTraceSink(nullptr);
}

struct TStopCase {
    const char* Name;
    TDisplayController Controller;
    TDisplayPanel Panel;
    int Answers; // the stop questions answered "go on" before a "stop"
    size_t Sent;
};

class DisplayFrameStop : public ::testing::TestWithParam<TStopCase> { };

// Asked to stop, a frame ends between its pieces and says what went: the
// glass shows the new frame's first rows and the old one's rest.
TEST_P(DisplayFrameStop, EndsBetweenPiecesAndSaysWhatWent)
{
    const TStopCase& Case = GetParam();
    TModuleOnBench Module(Case.Controller, Case.Panel);
    TSimulatedBench& Sim = Module.Sim;
    TSession& Session = Module.Session;
    const TDisplaySetup Setup{Case.Controller, Case.Panel, 0};
    DisplayInitialise(Session, Setup);
    DisplayFill(Session, Setup, 0);
    Session.SetStopQuery([Left = Case.Answers]() mutable { return Left-- <= 0; });
    const TFrameSent Sent = DisplayFill(Session, Setup, 0xFFFFFF);
    Session.SetStopQuery(nullptr);
    Session.Port().Flush();
    const bool Colour = IsColour(Setup);
    EXPECT_EQ(Sent.Sent, Case.Sent);
    EXPECT_EQ(Sent.Total, size_t(Case.Panel.Width) * size_t(Colour ? Case.Panel.Height * 2 : Case.Panel.Height / 8));
    // The rows whose bytes all went, and those none of whose did.
    const size_t RowBytes = Colour ? size_t(Case.Panel.Width) * 2 : size_t(Case.Panel.Width);
    const int RowsPerPiece = Colour ? 1 : 8;
    for (int Y = 0; Y < Case.Panel.Height; ++Y) {
        const size_t Row = size_t(Y / RowsPerPiece);
        const uint32_t Shown = Sim.Display().PixelShown(Case.Panel.Width / 2, Y);
        if ((Row + 1) * RowBytes <= Sent.Sent)
            EXPECT_NE(Shown, 0u) << "row " << Y << " went";
        else if (Row * RowBytes >= Sent.Sent)
            EXPECT_EQ(Shown, 0u) << "row " << Y << " did not go";
    }
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << "the bench log says: " << Entry.Text;
}

INSTANTIATE_TEST_SUITE_P(Controllers, DisplayFrameStop,
    ::testing::Values(TStopCase{"Ili9341BeforeAnything", TDisplayController::Ili9341, {240, 320, 0, 0}, 0, 0},
        TStopCase{"Ili9341AfterAPiece", TDisplayController::Ili9341, {240, 320, 0, 0}, 1, 4096},
        TStopCase{"St7789AfterThreePieces", TDisplayController::St7789, {135, 240, 52, 40}, 3, 12288},
        TStopCase{"Ili9341BeforeTheLastPiece", TDisplayController::Ili9341, {240, 320, 0, 0}, 37, 151552},
        TStopCase{"Sh1106AfterTwoPages", TDisplayController::Sh1106, {128, 64, 2, 0}, 2, 256},
        TStopCase{"Ssd1306BeforeAnything", TDisplayController::Ssd1306, {128, 64, 0, 0}, 0, 0},
        TStopCase{"Ssd1306GoesInOnePiece", TDisplayController::Ssd1306, {128, 64, 0, 0}, 1, 1024}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
