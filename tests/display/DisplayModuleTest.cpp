// The modules as sold: what Adafruit's drivers send each module in each
// rotation (MADCTL, the window's first column and row, INVON), read from
// their public sources, is what our driver sends; and a picture sent to a
// module shows on its glass upright, unmirrored and in its colours.
#include "display/DisplayDriver.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "sim/TftController.h"
#include "support/CaseName.h"
#include "support/GlassTurn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TAdafruitSends {
    uint8_t Madctl;
    int Column, Row; // _xstart, _ystart
};

struct TModuleCase {
    const char* Module;
    bool Invon;
    TAdafruitSends ByRotation[4];
    // From this rotation on, our window where it differs, for the glass
    // rotation 0 shows: the 1.44" green tab's row 3 in rotations 2 and 3
    // lands 28 rows off it.
    int Differs = -1;
    TAdafruitSends Ours[2] = {};
};

// Adafruit_ILI9341 setRotation; Adafruit_ST7735 initR and setRotation
// (colstart/rowstart per tab, exchanged with MV); Adafruit_ST7789 init and
// setRotation (_colstart/_colstart2, _rowstart/_rowstart2).
const TModuleCase Cases[] = {
    {"ili9341-240x320", false, {{0x48, 0, 0}, {0x28, 0, 0}, {0x88, 0, 0}, {0xE8, 0, 0}}},
    {"st7735-128x160-black", false, {{0xC0, 0, 0}, {0xA0, 0, 0}, {0x00, 0, 0}, {0x60, 0, 0}}},
    {"st7735-128x160-green", false, {{0xC8, 2, 1}, {0xA8, 1, 2}, {0x08, 2, 1}, {0x68, 1, 2}}},
    {"st7735-128x128-green", false, {{0xC8, 2, 3}, {0xA8, 3, 2}, {0x08, 2, 3}, {0x68, 3, 2}}, 2,
        {{0x08, 2, 31}, {0x68, 31, 2}}},
    {"st7735-80x160", false, {{0xC0, 24, 0}, {0xA0, 0, 24}, {0x00, 24, 0}, {0x60, 0, 24}}},
    {"st7789-240x240", true, {{0xC0, 0, 80}, {0xA0, 80, 0}, {0x00, 0, 0}, {0x60, 0, 0}}},
    {"st7789-135x240", true, {{0xC0, 53, 40}, {0xA0, 40, 52}, {0x00, 52, 40}, {0x60, 40, 53}}},
    {"st7789-240x320", true, {{0xC0, 0, 0}, {0xA0, 0, 0}, {0x00, 0, 0}, {0x60, 0, 0}}},
    {"st7789-172x320", true, {{0xC0, 34, 0}, {0xA0, 0, 34}, {0x00, 34, 0}, {0x60, 0, 34}}},
    {"st7789-170x320", true, {{0xC0, 35, 0}, {0xA0, 0, 35}, {0x00, 35, 0}, {0x60, 0, 35}}},
};

// Four quadrants of their own colours and a mark off the centre: any
// mirror, turn or exchange of red and blue shows.
TDisplayFrame Quadrants(int W, int H)
{
    TDisplayFrame Frame(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Frame.Set(X, Y, Y < H / 2 ? (X < W / 2 ? 0xFF0000 : 0x00FF00) : (X < W / 2 ? 0x0000FF : 0xFFFFFF));
    for (int Y = H / 4; Y < H / 4 + 5; ++Y)
        for (int X = W / 5; X < W / 5 + 3; ++X)
            Frame.Set(X, Y, 0xFFFF00);
    return Frame;
}

struct TModuleRotation {
    TModuleCase Case;
    int Rotation;
};

class DisplayModule : public ::testing::TestWithParam<TModuleRotation> { };

TEST_P(DisplayModule, SendsWhatAdafruitSendsAndShowsThePictureUpright)
{
    const auto& [Case, Rotation] = GetParam();
    const TDisplayModule* Module = DisplayModuleNamed(Case.Module);
    ASSERT_NE(Module, nullptr);
    const TDisplaySetup Setup = ModuleSetup(*Module, Rotation);
    TSimulatedBench Sim;
    Sim.ChooseDisplay(Setup.Controller, Setup.Panel, Setup.Mount);
    Sim.Pin(TSimulatedBench::TDevice::Display);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    OpenPortAccess(Session);
    DisplayInitialise(Session, Setup);
    const TDisplayFrame Frame = Quadrants(FrameWidth(Setup), FrameHeight(Setup));
    ASSERT_TRUE(DisplaySendFrame(Session, Setup, Frame).Whole());
    Session.Port().Flush();
    Sim.Bench.Advance(1'000'000);

    const auto& Tft = dynamic_cast<const TTftController&>(Sim.Display());
    const auto& Regs = Tft.Registers();
    const bool Differs = Case.Differs >= 0 && Rotation >= Case.Differs;
    const TAdafruitSends Expected = Differs ? Case.Ours[Rotation - Case.Differs] : Case.ByRotation[Rotation];
    EXPECT_EQ(int(Regs.Madctl), int(Case.ByRotation[Rotation].Madctl)) << "MADCTL";
    EXPECT_EQ(Regs.ColumnStart, Expected.Column) << "CASET's first column";
    EXPECT_EQ(Regs.RowStart, Expected.Row) << "RASET's first row";
    EXPECT_EQ(Regs.Inversion, Case.Invon) << "INVON";

    const TDisplayPanel& P = Setup.Panel;
    int Wrong = 0;
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X) {
            const auto [GX, GY] = OnGlass(P.Width, P.Height, Rotation, X, Y);
            if (Tft.PixelShown(GX, GY) != Frame.At(X, Y) && Wrong++ < 3)
                ADD_FAILURE() << "frame pixel " << X << "," << Y << " shows " << std::hex << Tft.PixelShown(GX, GY)
                              << ", not " << Frame.At(X, Y);
        }
    EXPECT_EQ(Wrong, 0);
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << "the bench log says: " << Entry.Text;
}

std::vector<TModuleRotation> AllRotations()
{
    std::vector<TModuleRotation> All;
    for (const TModuleCase& Case : Cases)
        for (int Rotation = 0; Rotation < 4; ++Rotation)
            All.push_back({Case, Rotation});
    return All;
}

INSTANTIATE_TEST_SUITE_P(Modules, DisplayModule, ::testing::ValuesIn(AllRotations()), [](const auto& Info) {
    return CaseName(std::string(Info.param.Case.Module) + "_" + std::to_string(Info.param.Rotation * 90));
});

// A bare controller keeps the data sheet's orientation on the wire: the
// bytes it was sent before modules were known.
TEST(DisplayModuleBare, ABareControllerKeepsItsMadctl)
{
    for (const TDisplayController Controller :
        {TDisplayController::St7735, TDisplayController::St7789, TDisplayController::Ili9341})
        for (int Rotation = 0; Rotation < 4; ++Rotation) {
            const TDisplaySetup Setup{Controller, DefaultPanel(Controller), Rotation};
            EXPECT_EQ(TftMadctl(Setup), TftMadctl(Rotation));
        }
}

} // namespace
