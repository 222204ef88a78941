// The OLED and TFT models against their data sheets, byte by byte on the
// bench's lines.
#include "port/ParallelPortFunctions.h"
#include "sim/Bench.h"
#include "sim/BenchLog.h"
#include "sim/OledController.h"
#include "sim/TftController.h"
#include "support/ChipEnableFrameSend.h"
#include "support/DisplayOnBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

uint8_t RamAt(const TOledController& Oled, int Page, int Column)
{
    return Oled.Ram()[size_t(Page) * size_t(Oled.Columns()) + size_t(Column)];
}

// The module's upright set-up: charge pump, segments and COM scan remapped,
// display on.
const TBytes OledUpright = {0x8D, 0x14, 0xA1, 0xC8, 0xAF};

struct TAddressingCase {
    const char* Name;
    TDisplayController Controller;
    TBytes Setup;
    // Where each data byte lands, as (page, column), in order.
    std::vector<std::pair<int, int>> Lands;
};

class OledAddressing : public ::testing::TestWithParam<TAddressingCase> { };

TEST_P(OledAddressing, EachByteLandsWhereTheDataSheetSays)
{
    const TAddressingCase& Case = GetParam();
    TOledController Oled(Case.Controller, DefaultPanel(Case.Controller));
    TDisplayOnBench Rig(Oled);
    Rig.Commands(Case.Setup);
    TBytes Bytes;
    for (size_t I = 0; I < Case.Lands.size(); ++I)
        Bytes.push_back(uint8_t(0x11 + I));
    Rig.Data(Bytes);
    // A byte written twice holds the later one.
    for (size_t I = 0; I < Case.Lands.size(); ++I) {
        size_t Last = I;
        for (size_t J = I + 1; J < Case.Lands.size(); ++J)
            if (Case.Lands[J] == Case.Lands[I])
                Last = J;
        EXPECT_EQ(RamAt(Oled, Case.Lands[I].first, Case.Lands[I].second), Bytes[Last]) << "byte " << I;
    }
}

std::vector<std::pair<int, int>> Run(int Page, int From, int To)
{
    std::vector<std::pair<int, int>> Cells;
    for (int Column = From; Column <= To; ++Column)
        Cells.emplace_back(Page, Column);
    return Cells;
}

std::vector<std::pair<int, int>> Joined(std::initializer_list<std::vector<std::pair<int, int>>> Parts)
{
    std::vector<std::pair<int, int>> Cells;
    for (const auto& Part : Parts)
        Cells.insert(Cells.end(), Part.begin(), Part.end());
    return Cells;
}

INSTANTIATE_TEST_SUITE_P(Modes, OledAddressing,
    ::testing::Values(
        TAddressingCase{"HorizontalWrapsColumnsThenPagesThenToTheWindowsStart", TDisplayController::Ssd1306,
            {0x20, 0x00, 0x21, 120, 127, 0x22, 2, 3}, Joined({Run(2, 120, 127), Run(3, 120, 127), Run(2, 120, 123)})},
        TAddressingCase{"VerticalWrapsPagesThenColumns", TDisplayController::Ssd1306,
            {0x20, 0x01, 0x21, 10, 11, 0x22, 6, 7}, {{6, 10}, {7, 10}, {6, 11}, {7, 11}, {6, 10}}},
        TAddressingCase{"PageModeWrapsInsideItsPage", TDisplayController::Ssd1306, {0xB3, 0x0E, 0x17},
            Joined({Run(3, 126, 127), Run(3, 0, 1)})},
        TAddressingCase{"PageModeIgnoresThePageWindow", TDisplayController::Ssd1306,
            {0x22, 5, 6, 0x20, 0x02, 0xB1, 0x00, 0x10}, Run(1, 0, 3)},
        TAddressingCase{"Sh1106ReachesColumn131", TDisplayController::Sh1106, {0xB1, 0x02, 0x18},
            Joined({Run(1, 130, 131), Run(1, 0, 0)})},
        TAddressingCase{"Sh1106HasNoHorizontalMode", TDisplayController::Sh1106, {0x20, 0x00, 0xB0, 0x10, 0x00},
            Joined({Run(0, 0, 131), Run(0, 0, 1)})}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The SH1106's 128-column glass sits two columns into its 132-column RAM:
// a frame written from column 0, as for an SSD1306, shows two columns left.
TEST(Sh1106, ThePanelShowsColumnsTwoTo129)
{
    TOledController Oled(TDisplayController::Sh1106, DefaultPanel(TDisplayController::Sh1106));
    TDisplayOnBench Rig(Oled);
    Rig.Commands(OledUpright);
    Rig.Commands({0xB0, 0x00, 0x10});
    Rig.Data(TBytes(132, 0x00));
    Rig.Commands({0xB0, 0x00, 0x10});
    Rig.Data({0x01, 0x00, 0x02});
    Rig.Commands({0xB0, 0x01, 0x18});
    Rig.Data({0x04, 0x08});
    const auto LitInRow = [&Oled](int Y) {
        std::vector<int> Lit;
        for (int X = 0; X < 128; ++X)
            if (Oled.PixelShown(X, Y) != 0)
                Lit.push_back(X);
        return Lit;
    };
    EXPECT_EQ(LitInRow(0), std::vector<int>{}) << "column 0 is off the glass";
    EXPECT_EQ(LitInRow(1), std::vector<int>{0}) << "column 2 is the glass's first";
    EXPECT_EQ(LitInRow(2), std::vector<int>{127}) << "column 129 is the glass's last";
    EXPECT_EQ(LitInRow(3), std::vector<int>{}) << "column 130 is off the glass";
}

// Where RAM column 0, row 0 shows on a 128 x 64 glass mounted as the modules
// are, by segment remap and COM scan direction.
TEST(Ssd1306, SegmentRemapAndComScanTurnThePicture)
{
    const struct {
        TBytes Commands;
        int X, Y;
    } Cases[] = {{{0xA1, 0xC8}, 0, 0}, {{0xA0, 0xC8}, 127, 0}, {{0xA1, 0xC0}, 0, 63}, {{0xA0, 0xC0}, 127, 63}};
    for (const auto& Case : Cases) {
        TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
        TDisplayOnBench Rig(Oled);
        Rig.Commands({0x8D, 0x14, 0xAF, 0x20, 0x00});
        Rig.Data(TBytes(1024, 0x00));
        Rig.Commands(Case.Commands);
        Rig.Commands({0x21, 0, 127, 0x22, 0, 7});
        Rig.Data({0x01});
        for (int Y = 0; Y < 64; ++Y)
            for (int X = 0; X < 128; ++X)
                EXPECT_EQ(Oled.PixelShown(X, Y) != 0, X == Case.X && Y == Case.Y)
                    << int(Case.Commands[0]) << " " << int(Case.Commands[1]) << " at " << X << "," << Y;
    }
}

// Start line, display offset and multiplex ratio: which RAM row the glass's
// top row shows, and how many rows are driven at all.
TEST(Ssd1306, StartLineOffsetAndMultiplexMoveAndCutTheRows)
{
    const struct {
        const char* Name;
        TBytes Commands;
        int TopRowShows; // RAM row, -1 for dark
        int LitRows;
    } Cases[] = {
        {"as reset", {}, 0, 64},
        {"start line 5", {0x45}, 5, 64},
        {"offset 3", {0xD3, 3}, 3, 64},
        {"start line 60 wraps", {0x40 | 60}, 60, 64},
        {"multiplex 32 drives half the COMs", {0xA8, 31}, -1, 32},
        {"multiplex below 16 refused", {0xA8, 10}, 0, 64},
    };
    for (const auto& Case : Cases) {
        TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
        TDisplayOnBench Rig(Oled);
        Rig.Commands(OledUpright);
        Rig.Commands({0x20, 0x01, 0x21, 0, 0, 0x22, 0, 7});
        // Column 0 lit on every row.
        Rig.Data(TBytes(8, 0xFF));
        Rig.Commands(Case.Commands);
        int LitRows = 0;
        for (int Y = 0; Y < 64; ++Y)
            LitRows += Oled.PixelShown(0, Y) != 0;
        EXPECT_EQ(LitRows, Case.LitRows) << Case.Name;
        EXPECT_EQ(Oled.PixelShown(0, 0) != 0, Case.TopRowShows >= 0) << Case.Name;
        // Only the shown row's cell differs: clear it and the top row darkens.
        if (Case.TopRowShows >= 0) {
            Rig.Commands({0x21, 0, 0, 0x22, uint8_t(Case.TopRowShows / 8), uint8_t(Case.TopRowShows / 8)});
            Rig.Data({uint8_t(~(1u << (Case.TopRowShows % 8)))});
            EXPECT_EQ(Oled.PixelShown(0, 0), 0u) << Case.Name;
        }
    }
}

TEST(Ssd1306, WhatTheGlassShows)
{
    const struct {
        const char* Name;
        TBytes Commands;
        bool RamPixelLit, BlankPixelLit;
    } Cases[] = {
        {"normal", {}, true, false},
        {"inverse", {0xA7}, false, true},
        {"entire display on", {0xA5}, true, true},
        {"display off", {0xAE}, false, false},
        {"charge pump off", {0x8D, 0x10}, false, false},
        {"inverse then normal", {0xA7, 0xA6}, true, false},
    };
    for (const auto& Case : Cases) {
        TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
        TDisplayOnBench Rig(Oled);
        Rig.Commands(OledUpright);
        Rig.Commands({0x20, 0x00, 0x21, 0, 1, 0x22, 0, 0});
        Rig.Data({0x01, 0x00});
        Rig.Commands(Case.Commands);
        EXPECT_EQ(Oled.PixelShown(0, 0) != 0, Case.RamPixelLit) << Case.Name;
        EXPECT_EQ(Oled.PixelShown(1, 0) != 0, Case.BlankPixelLit) << Case.Name;
    }
}

TEST(Ssd1306, ContrastSetsHowBrightALitPixelIs)
{
    TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
    TDisplayOnBench Rig(Oled);
    Rig.Commands(OledUpright);
    Rig.Commands({0xA5, 0x81, 0xFF});
    const uint32_t Bright = Oled.PixelShown(0, 0);
    Rig.Commands({0x81, 0x00});
    const uint32_t Dim = Oled.PixelShown(0, 0);
    EXPECT_GT(Bright & 0xFF, Dim & 0xFF);
    EXPECT_NE(Dim, 0u) << "contrast 0 still lights a little";
    EXPECT_EQ(Oled.Registers().Contrast, 0);
}

// Scrolling moves the picture a column every interval of frames (at the
// reset clock, about 9.3 ms a frame); deactivated, the RAM stays where the
// scroll left it.
TEST(Ssd1306, ScrollingMovesThePictureAndLeavesItWhereItStopped)
{
    TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
    TDisplayOnBench Rig(Oled);
    Rig.Commands(OledUpright);
    Rig.Commands({0x20, 0x00});
    TBytes Frame(1024, 0x00);
    Frame[0] = 0x01; // page 0, column 0, row 0
    Rig.Data(Frame);
    // Right scroll of pages 0..7, a step every 2 frames.
    Rig.Commands({0x26, 0x00, 0x00, 0x07, 0x07, 0x00, 0xFF, 0x2F});
    EXPECT_NE(Oled.PixelShown(0, 0), 0u);
    const uint64_t Frame9 = 9'340'000; // 370 kHz / (54 clocks x 64 rows)
    Rig.Bench.Advance(2 * Frame9 + 100'000);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_EQ(Oled.ScrolledColumns(), 1);
    EXPECT_EQ(Oled.PixelShown(0, 0), 0u);
    EXPECT_NE(Oled.PixelShown(1, 0), 0u);
    Rig.Bench.Advance(4 * Frame9);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_NE(Oled.PixelShown(3, 0), 0u);
    Rig.Commands({0x21, 100, 127});
    Rig.Data({0x00});
    EXPECT_NE(Rig.Said().find("RAM written while scrolling"), std::string::npos) << Rig.Said();
    Rig.Commands({0x2E});
    EXPECT_FALSE(Oled.Registers().Scrolling);
    EXPECT_EQ(RamAt(Oled, 0, 3), 0x01) << "the RAM holds the picture where the scroll left it";
    EXPECT_NE(Oled.PixelShown(3, 0), 0u);

    // Vertical and left: a row up per step, a column left.
    Rig.Commands({0x2A, 0x00, 0x00, 0x07, 0x07, 0x01, 0x2F});
    Rig.Bench.Advance(2 * Frame9 + 100'000);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_EQ(Oled.ScrolledColumns(), -1);
    EXPECT_EQ(Oled.ScrolledRows(), 1);
    EXPECT_NE(Oled.PixelShown(2, 63), 0u) << "row 0 moved up past the top to the bottom";
}

// What a real chip would reject or ignore, as the bench log says it.
TEST(OledLog, SaysWhatARealChipWouldRejectOrIgnore)
{
    {
        TOledController Oled(TDisplayController::Sh1106, DefaultPanel(TDisplayController::Sh1106));
        TDisplayOnBench Rig(Oled);
        Rig.Commands({0x8D, 0x14});
        EXPECT_NE(Rig.Said().find("unknown command 8D ignored: the SH1106 has none"), std::string::npos) << Rig.Said();
    }
    {
        TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
        TDisplayOnBench Rig(Oled);
        Rig.Commands({0x2F});
        EXPECT_NE(Rig.Said().find("scrolling activated (2F) before any scroll was set up"), std::string::npos);
        Rig.Bench.SetAccessTimeNs(400);
        ClearPortBit(Rig.Bench, DataPort, PinReset);
        SetPortBit(Rig.Bench, DataPort, PinReset);
        EXPECT_NE(
            Rig.Said().find("reset pulse of 800 ns ignored, shorter than the SSD1306's 3000 ns"), std::string::npos)
            << Rig.Said();
        // Six port accesses a bit: 60 ns.
        Rig.Bench.SetAccessTimeNs(10);
        Rig.Commands({0xA6});
        EXPECT_NE(Rig.Said().find("SCL at 16.7 MHz, faster than the SSD1306's 10 MHz"), std::string::npos)
            << Rig.Said();
    }
    {
        TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
        TBench Bench;
        TBenchLog Log;
        Oled.AttachLog(&Log, "SSD1306");
        Bench.Plug(&Oled);
        PortOut(Bench, DataPort, 1u << PinChipEnable | 1u << PinReset);
        SendFrame(Bench, {0xAF});
        // Plugged onto RES low, its rise after one access is no pulse it can
        // measure, and no reset either.
        ASSERT_EQ(Log.Entries().size(), 1u);
        EXPECT_EQ(Log.Entries().back().Text,
            "byte taken with no reset since power-on: a real SSD1306's registers are undefined");
    }
}

} // namespace
