// The OLED controllers between their registers and the module's glass: how
// the COM pins configuration and the COM scan lay the RAM's rows on the
// glass's rows, how the clock and pre-charge pace the frames a scroll counts,
// and the SH1106's own ranges, each against its data sheet.
#include "sim/OledController.h"
#include "support/DisplayOnBench.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Charge pump, segments remapped, display on; the COM scan each case's own.
const TBytes PumpSegmentsOn = {0x8D, 0x14, 0xA1, 0xAF};

// RAM row R lit in column R alone (rows 0..63), so that the column lit on a
// glass row names the RAM row it shows.
TBytes Diagonal()
{
    TBytes Ram(1024, 0x00);
    for (int Row = 0; Row < 64; ++Row)
        Ram[size_t(Row / 8) * 128 + size_t(Row)] = uint8_t(1u << (Row % 8));
    return Ram;
}

// The RAM row the glass's row Y shows, -1 for a dark row.
int RamRowShownOn(const TOledController& Oled, int Y)
{
    int Shown = -1;
    for (int X = 0; X < Oled.Panel().Width; ++X)
        if (Oled.PixelShown(X, Y) != 0)
            Shown = Shown == -1 ? X : -2;
    return Shown;
}

struct TWiringCase {
    const char* Name;
    TDisplayPanel Panel;
    TBytes Commands;
    std::vector<int> GlassRows;
    std::vector<int> RamRows; // shown on them, -1 dark
};

void PrintTo(const TWiringCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class OledComPins : public ::testing::TestWithParam<TWiringCase> { };

// SSD1306 rev 1.1 section 10.1.18 (table 10-3): the COM pins configuration
// decides which pad each COM output leaves by, the module's glass which pad
// drives which of its rows. A wrong DA interleaves or halves the picture.
TEST_P(OledComPins, LayTheRamRowsOnTheGlassAsTheModuleIsWired)
{
    const TWiringCase& Case = GetParam();
    TOledController Oled(TDisplayController::Ssd1306, Case.Panel);
    TDisplayOnBench Rig(Oled);
    Rig.Commands(PumpSegmentsOn);
    Rig.Commands({0x20, 0x00});
    Rig.Data(Diagonal());
    Rig.Commands(Case.Commands);
    std::vector<int> Shown;
    for (int Y : Case.GlassRows)
        Shown.push_back(RamRowShownOn(Oled, Y));
    EXPECT_EQ(Shown, Case.RamRows);
    EXPECT_EQ(Rig.Said(), "");
}

const TDisplayPanel Tall{128, 64, 0, 0}, Short{128, 32, 0, 0};
const std::vector<int> TallRows = {0, 1, 2, 3, 62, 63};

INSTANTIATE_TEST_SUITE_P(Ssd1306, OledComPins,
    ::testing::Values(
        // The 128 x 64 module: its rows alternate between the two sides' pads.
        TWiringCase{"Alternative_C8_Upright", Tall, {0xDA, 0x12, 0xC8}, TallRows, {0, 1, 2, 3, 62, 63}},
        TWiringCase{"Alternative_C0_UpsideDown", Tall, {0xDA, 0x12, 0xC0}, TallRows, {63, 62, 61, 60, 1, 0}},
        TWiringCase{"Sequential_C8_Interleaved", Tall, {0xDA, 0x02, 0xC8}, TallRows, {0, 32, 1, 33, 31, 63}},
        TWiringCase{"Sequential_C0_Interleaved", Tall, {0xDA, 0x02, 0xC0}, TallRows, {63, 31, 62, 30, 32, 0}},
        TWiringCase{"SequentialRemap_C8", Tall, {0xDA, 0x22, 0xC8}, TallRows, {32, 0, 33, 1, 63, 31}},
        TWiringCase{"SequentialRemap_C0", Tall, {0xDA, 0x22, 0xC0}, TallRows, {31, 63, 30, 62, 0, 32}},
        TWiringCase{"AlternativeRemap_C8_PairsSwapped", Tall, {0xDA, 0x32, 0xC8}, TallRows, {1, 0, 3, 2, 63, 62}},
        TWiringCase{"AlternativeRemap_C0", Tall, {0xDA, 0x32, 0xC0}, TallRows, {62, 63, 60, 61, 0, 1}},
        // The 128 x 32 module: its rows in sequence along one side. At the
        // reset value (alternative) half its COMs reach other pads.
        TWiringCase{
            "Short_Sequential_C8_Upright", Short, {0xA8, 31, 0xDA, 0x02, 0xC8}, {0, 1, 15, 16, 31}, {0, 1, 15, 16, 31}},
        TWiringCase{"Short_Alternative_C8_HalfDarkEveryOtherRow", Short, {0xA8, 31, 0xDA, 0x12, 0xC8},
            {0, 15, 16, 17, 31}, {-1, -1, 1, 3, 31}},
        TWiringCase{
            "Short_Sequential_C8_Mux64_ShowsTheLowerRows", Short, {0xDA, 0x02, 0xC8}, {0, 1, 31}, {32, 33, 63}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Found running, the COM pins are taken as the module is wired, and said.
TEST(OledComPinsFoundRunning, AreTakenAsTheModuleIsWired)
{
    for (const TDisplayPanel& Panel : {Tall, Short}) {
        TOledController Oled(TDisplayController::Ssd1306, Panel);
        Oled.FindRunning();
        EXPECT_EQ(Oled.Registers().ComPins, Panel.Height > 32 ? 0x12 : 0x02);
        std::string Assumed;
        for (const TAssumedRegister& Register : Oled.Assumptions())
            Assumed += Register.Register + " " + Register.Value + "; ";
        EXPECT_NE(Assumed.find(Panel.Height > 32 ? "COM pins alternative (DA 12)" : "COM pins sequential (DA 02)"),
            std::string::npos)
            << Assumed;
    }
}

struct TFrameCase {
    const char* Name;
    TBytes Commands;
    uint64_t FrameNs;
    const char* Says;
};

void PrintTo(const TFrameCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class OledFramePeriod : public ::testing::TestWithParam<TFrameCase> { };

// SSD1306 rev 1.1 section 8.3: a frame is D x K x mux oscillator clocks, D
// the divide ratio (D5h), K = phase 1 + phase 2 (D9h) + 50. A scroll of one
// column every 2 frames (interval 111b) steps on the second frame's end.
TEST_P(OledFramePeriod, PacesTheScrollInBenchTime)
{
    const TFrameCase& Case = GetParam();
    TOledController Oled(TDisplayController::Ssd1306, Tall);
    TDisplayOnBench Rig(Oled);
    Rig.Commands(PumpSegmentsOn);
    Rig.Commands(Case.Commands);
    Rig.Commands({0x26, 0x00, 0x00, 0x07, 0x07, 0x00, 0xFF, 0x2F});
    const uint64_t Margin = Case.FrameNs / 200;
    Rig.Bench.Advance(2 * Case.FrameNs - Margin);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_EQ(Oled.ScrolledColumns(), 0) << "just before the second frame ends";
    Rig.Bench.Advance(2 * Margin);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_EQ(Oled.ScrolledColumns(), 1) << "just after it";
    Rig.Bench.Advance(8 * Case.FrameNs);
    Rig.Model.TimePassed(Rig.Bench.NowNs());
    EXPECT_EQ(Oled.ScrolledColumns(), 5);
    if (*Case.Says == '\0')
        EXPECT_EQ(Rig.Said(), "");
    else
        EXPECT_NE(Rig.Said().find(Case.Says), std::string::npos) << Rig.Said();
}

INSTANTIATE_TEST_SUITE_P(Ssd1306, OledFramePeriod,
    ::testing::Values(
        // 370 kHz typical at the reset oscillator setting (section 13).
        TFrameCase{"ResetClock_D9_22_K54", {}, 9'340'541, ""},
        TFrameCase{"OurInitsD9F1_K66", {0xD5, 0x80, 0xD9, 0xF1}, 11'416'216, ""},
        TFrameCase{"D9_FF_K80", {0xD9, 0xFF}, 13'837'838, ""}, TFrameCase{"DivideBy2", {0xD5, 0x81}, 18'681'081, ""},
        TFrameCase{"DivideBy16", {0xD5, 0x8F}, 149'448'649, ""}, TFrameCase{"Mux32", {0xA8, 31}, 4'670'270, ""},
        // The other oscillator settings: 5 % a step from 1000b [unconfirmed].
        TFrameCase{"Oscillator1111b", {0xD5, 0xF0}, 6'918'919, ""},
        TFrameCase{"Oscillator0000b", {0xD5, 0x00}, 15'567'568, ""},
        // A phase of 0 clocks is an invalid entry: ignored, the period stays.
        TFrameCase{"Phase1Zero_Ignored", {0xD9, 0xF0}, 9'340'541, "pre-charge D9 F0 ignored"},
        TFrameCase{"Phase2Zero_Ignored", {0xD9, 0xF1, 0xD9, 0x0F}, 11'416'216, "pre-charge D9 0F ignored"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A state saved before the pre-charge was kept still loads, at its reset
// value; one kept with it comes back with it; an invalid one is refused.
TEST(OledState, KeepsThePreChargeAndLoadsTheFormBeforeIt)
{
    TOledController Used(TDisplayController::Ssd1306, Tall);
    TDisplayOnBench Rig(Used);
    Rig.Commands({0xD9, 0xF1});
    const std::vector<uint8_t> Saved = Used.SavedState();
    ASSERT_EQ(Saved.back(), 0xF1);
    std::vector<uint8_t> Before(Saved.begin(), Saved.end() - 1);
    std::vector<uint8_t> Invalid = Saved, Longer = Saved;
    Invalid.back() = 0x10;
    Longer.push_back(0x22);
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Loads;
        uint8_t PreCharge;
    } Cases[] = {
        {"as saved", Saved, true, 0xF1},
        {"the form before it", Before, true, 0x22},
        {"a phase of 0", Invalid, false, 0x33},
        {"a byte more", Longer, false, 0x33},
        {"cut past the flags", std::vector<uint8_t>(Saved.begin(), Saved.end() - 3), false, 0x33},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TOledController Next(TDisplayController::Ssd1306, Tall);
        TDisplayOnBench NextRig(Next);
        NextRig.Commands({0xD9, 0x33});
        EXPECT_EQ(Next.LoadState(Case.Bytes), Case.Loads);
        EXPECT_EQ(Next.Registers().PreCharge, Case.PreCharge);
    }
}

struct TMultiplexCase {
    TDisplayController Controller;
    uint8_t Data;
    int Ratio; // as taken; 64 where refused
    bool Refused;
};

void PrintTo(const TMultiplexCase& Case, std::ostream* Out)
{
    *Out << DisplayControllerFacts(Case.Controller).Name << " A8 " << int(Case.Data);
}

class OledMultiplex : public ::testing::TestWithParam<TMultiplexCase> { };

// SSD1306 rev 1.1, A8h: 16MUX to 64MUX, 0 to 14 invalid. SH1106 V2.3, A8h:
// 1 to 64. The ratio is how many of the glass's rows are driven.
TEST_P(OledMultiplex, TakesTheRatiosItsDataSheetGives)
{
    const TMultiplexCase& Case = GetParam();
    TOledController Oled(Case.Controller, DefaultPanel(Case.Controller));
    TDisplayOnBench Rig(Oled);
    const bool Sh1106 = Case.Controller == TDisplayController::Sh1106;
    Rig.Commands(Sh1106 ? TBytes{0xA1, 0xC8, 0xAF} : TBytes{0x8D, 0x14, 0xA1, 0xC8, 0xAF});
    for (uint8_t Page = 0; Page < 8; ++Page) {
        Rig.Commands({uint8_t(0xB0 | Page), 0x00, 0x10});
        Rig.Data(TBytes(size_t(Oled.Columns()), 0xFF));
    }
    Rig.Commands({0xA8, Case.Data});
    EXPECT_EQ(Oled.Registers().Multiplex + 1, Case.Ratio);
    int Lit = 0;
    for (int Y = 0; Y < 64; ++Y)
        Lit += Oled.PixelShown(10, Y) != 0;
    EXPECT_EQ(Lit, Case.Ratio);
    EXPECT_EQ(Rig.Said().find("refused: the") != std::string::npos, Case.Refused) << Rig.Said();
}

INSTANTIATE_TEST_SUITE_P(Ranges, OledMultiplex,
    ::testing::Values(TMultiplexCase{TDisplayController::Sh1106, 0x00, 1, false},
        TMultiplexCase{TDisplayController::Sh1106, 0x01, 2, false},
        TMultiplexCase{TDisplayController::Sh1106, 0x0E, 15, false},
        TMultiplexCase{TDisplayController::Sh1106, 0x0F, 16, false},
        TMultiplexCase{TDisplayController::Sh1106, 0x3F, 64, false},
        TMultiplexCase{TDisplayController::Sh1106, 0x40, 1, false}, // A[5:0]
        TMultiplexCase{TDisplayController::Ssd1306, 0x00, 64, true},
        TMultiplexCase{TDisplayController::Ssd1306, 0x0E, 64, true},
        TMultiplexCase{TDisplayController::Ssd1306, 0x0F, 16, false},
        TMultiplexCase{TDisplayController::Ssd1306, 0x3F, 64, false}),
    [](const auto& Info) {
        return std::string(DisplayControllerFacts(Info.param.Controller).Name) + "_A8_"
            + std::to_string(int(Info.param.Data));
    });

// SH1106 V2.3: the higher column address is 10h-1Fh, so the column reaches
// 255; the SSD1306's page-mode command is 10h-17h (rev 1.1, 10.1.2).
TEST(OledHigherColumn, TakesTheRangeEachDataSheetGives)
{
    for (uint8_t High = 0; High < 16; ++High) {
        SCOPED_TRACE(int(High));
        TOledController Sh1106(TDisplayController::Sh1106, DefaultPanel(TDisplayController::Sh1106));
        TDisplayOnBench Rig(Sh1106);
        Rig.Commands({0x03, uint8_t(0x10 | High)});
        EXPECT_EQ(Sh1106.Registers().Column, High << 4 | 3);
        Rig.Data({0x5A});
        const int Column = High << 4 | 3;
        EXPECT_EQ(Rig.Said().find("unknown command"), std::string::npos) << Rig.Said();
        const bool Ignored
            = Rig.Said().find("data at column " + std::to_string(Column) + " ignored, past the SH1106's 132")
            != std::string::npos;
        EXPECT_EQ(Ignored, Column >= 132) << Rig.Said();

        TOledController Ssd1306(TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306));
        TDisplayOnBench Other(Ssd1306);
        Other.Commands({uint8_t(0x10 | High)});
        EXPECT_EQ(Ssd1306.Registers().Column, High < 8 ? High << 4 : 0);
        EXPECT_EQ(Other.Said().find("unknown command") != std::string::npos, High >= 8) << Other.Said();
    }
}

// The registers the clock comes out of reset with: SSD1306 rev 1.1, D5h
// 80h; SH1106 V2.3, D5h 50h (divide 1, the oscillator's own 0101b). Both
// pre-charge 22h and COM pins alternative.
TEST(OledReset, StartsTheClockAndPinsAsEachDataSheetGives)
{
    const struct {
        TDisplayController Controller;
        uint8_t ClockDivide;
    } Cases[] = {{TDisplayController::Ssd1306, 0x80}, {TDisplayController::Sh1106, 0x50}};
    for (const auto& Case : Cases) {
        TOledController Oled(Case.Controller, DefaultPanel(Case.Controller));
        TDisplayOnBench Rig(Oled);
        Rig.Commands({0xD5, 0xF3, 0xD9, 0x44, 0xDA, 0x02});
        ClearPortBit(Rig.Bench, DataPort, PinReset);
        Rig.Bench.Advance(20'000);
        SetPortBit(Rig.Bench, DataPort, PinReset);
        EXPECT_EQ(Oled.Registers().ClockDivide, Case.ClockDivide);
        EXPECT_EQ(Oled.Registers().PreCharge, 0x22);
        EXPECT_EQ(Oled.Registers().ComPins, 0x12);
    }
}

} // namespace
