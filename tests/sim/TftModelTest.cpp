// The ST7735, ST7789 and ILI9341 models against their data sheets.
#include "sim/TftController.h"
#include "support/DisplayOnBench.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t Ms = 1'000'000;

// Awake, display on, 16-bit pixels, as reset otherwise.
void Wake(TDisplayOnBench& Rig)
{
    Rig.Commands({0x11});
    Rig.Bench.Advance(10 * Ms);
    Rig.Commands({0x3A});
    Rig.Data({0x55});
    Rig.Commands({0x29});
}

void Window(TDisplayOnBench& Rig, int C0, int C1, int R0, int R1)
{
    Rig.Commands({0x2A});
    Rig.Data({uint8_t(C0 >> 8), uint8_t(C0), uint8_t(C1 >> 8), uint8_t(C1)});
    Rig.Commands({0x2B});
    Rig.Data({uint8_t(R0 >> 8), uint8_t(R0), uint8_t(R1 >> 8), uint8_t(R1)});
}

const uint32_t Red = Rgb666(63, 0, 0), Green = Rgb666(0, 63, 0), Blue = Rgb666(0, 0, 63);

// MADCTL's eight orientations on the 240 x 320 RAM: where the first two
// pixels of a RAMWR at logical 0,0 land (physical column, row).
TEST(TftMadctl, EightOrientationsPlaceThePixelsAsTheDataSheetDraws)
{
    const struct {
        uint8_t Madctl;
        std::pair<int, int> First, Second;
    } Cases[] = {
        {0x00, {0, 0}, {1, 0}}, {0x40, {239, 0}, {238, 0}}, // MX
        {0x80, {0, 319}, {1, 319}}, // MY
        {0xC0, {239, 319}, {238, 319}}, // MX MY
        {0x20, {0, 0}, {0, 1}}, // MV
        {0x60, {239, 0}, {239, 1}}, // MV MX
        {0xA0, {0, 319}, {0, 318}}, // MV MY
        {0xE0, {239, 319}, {239, 318}}, // MV MX MY
    };
    for (const auto& Case : Cases) {
        TTftController Tft(TDisplayController::Ili9341, {240, 320, 0, 0});
        TDisplayOnBench Rig(Tft);
        Wake(Rig);
        Rig.Commands({0x36});
        Rig.Data({Case.Madctl});
        Rig.Commands({0x2C});
        Rig.Data({0xF8, 0x00, 0x07, 0xE0});
        EXPECT_EQ(Tft.Cell(Case.First.first, Case.First.second), Red) << int(Case.Madctl);
        EXPECT_EQ(Tft.Cell(Case.Second.first, Case.Second.second), Green) << int(Case.Madctl);
    }
}

// With MV the logical columns run to 319: a window there is inside the RAM.
TEST(TftMadctl, ExchangedAxesWidenTheColumns)
{
    TTftController Tft(TDisplayController::St7789, {240, 320, 0, 0});
    TDisplayOnBench Rig(Tft);
    Wake(Rig);
    Rig.Commands({0x36});
    Rig.Data({0x20});
    Window(Rig, 300, 319, 0, 0);
    Rig.Commands({0x2C});
    Rig.Data({0x00, 0x1F});
    EXPECT_EQ(Tft.Cell(0, 300), Blue);
    EXPECT_EQ(Rig.Said(), "");
}

// The interface formats: 12 bits (two pixels in three bytes), 16 bits
// (5-6-5), 18 bits (three bytes, six bits each at the top); the 5- and
// 4-bit levels widened with their top bits below.
TEST(TftColour, EachPixelFormatPacksAsTheDataSheetSays)
{
    const struct {
        TDisplayController Controller;
        uint8_t Colmod;
        TBytes Bytes;
        std::vector<uint32_t> Cells;
    } Cases[] = {
        {TDisplayController::St7735, 0x03, {0xF0, 0x0F, 0x5A}, {Rgb666(63, 0, 0), Rgb666(63, 21, 42)}},
        {TDisplayController::St7735, 0x05, {0xF8, 0x00, 0x84, 0x10}, {Red, Rgb666(33, 32, 33)}},
        {TDisplayController::St7789, 0x55, {0x07, 0xE0, 0x00, 0x1F}, {Green, Blue}},
        {TDisplayController::St7789, 0x66, {0xFC, 0x80, 0x04}, {Rgb666(63, 32, 1)}},
        {TDisplayController::Ili9341, 0x66, {0x00, 0x00, 0xFF}, {Rgb666(0, 0, 63)}},
    };
    for (const auto& Case : Cases) {
        TTftController Tft(Case.Controller, DefaultPanel(Case.Controller));
        TDisplayOnBench Rig(Tft);
        Wake(Rig);
        Rig.Commands({0x3A});
        Rig.Data({Case.Colmod});
        Rig.Commands({0x2C});
        Rig.Data(Case.Bytes);
        for (size_t I = 0; I < Case.Cells.size(); ++I)
            EXPECT_EQ(Tft.Cell(int(I), 0), Case.Cells[I]) << int(Case.Colmod) << " pixel " << I;
        EXPECT_EQ(Rig.Said(), "");
    }
}

TEST(TftColour, AFormatTheChipLacksIsRefusedAndTheOldOneKept)
{
    TTftController Tft(TDisplayController::Ili9341, {240, 320, 0, 0});
    TDisplayOnBench Rig(Tft);
    Wake(Rig);
    Rig.Commands({0x3A});
    Rig.Data({0x33});
    EXPECT_EQ(Tft.Registers().Colmod, 0x55);
    EXPECT_NE(Rig.Said().find("COLMOD 33 is no pixel format the ILI9341 has: it keeps 55"), std::string::npos)
        << Rig.Said();
}

TEST(TftWindow, PixelsFillTheWindowRowByRowAndWrapToItsStart)
{
    TTftController Tft(TDisplayController::St7735, {128, 160, 2, 1});
    TDisplayOnBench Rig(Tft);
    Wake(Rig);
    Window(Rig, 10, 11, 5, 6);
    Rig.Commands({0x2C});
    Rig.Data({0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0xFF, 0xFF, 0x00, 0x1F});
    EXPECT_EQ(Tft.Cell(10, 5), Blue) << "the fifth pixel wrapped to the start";
    EXPECT_EQ(Tft.Cell(11, 5), Green);
    EXPECT_EQ(Tft.Cell(10, 6), Blue);
    EXPECT_EQ(Tft.Cell(11, 6), Rgb666(63, 63, 63));
    // RAMWR continue (ST7789, ILI9341) goes on where the pointer stands.
    TTftController Ili(TDisplayController::Ili9341, {240, 320, 0, 0});
    TDisplayOnBench Rig2(Ili);
    Wake(Rig2);
    Window(Rig2, 0, 1, 0, 1);
    Rig2.Commands({0x2C});
    Rig2.Data({0xF8, 0x00});
    Rig2.Commands({0x3C});
    Rig2.Data({0x07, 0xE0});
    EXPECT_EQ(Ili.Cell(1, 0), Green);
}

// Panels smaller than the RAM at an offset: the glass's top-left pixel is
// the RAM's cell at the offset.
TEST(TftPanel, APanelShowsItsPartOfTheRam)
{
    const struct {
        TDisplayController Controller;
        TDisplayPanel Panel;
    } Cases[] = {
        {TDisplayController::St7735, {128, 128, 2, 3}},
        {TDisplayController::St7789, {240, 240, 0, 0}},
        {TDisplayController::St7789, {135, 240, 52, 40}},
        {TDisplayController::Ili9341, {240, 320, 0, 0}},
    };
    for (const auto& Case : Cases) {
        TTftController Tft(Case.Controller, Case.Panel);
        TDisplayOnBench Rig(Tft);
        Wake(Rig);
        Rig.Commands({0x21}); // INVON: the ST7789's panel shows it as drawn
        Window(Rig, Case.Panel.X, Case.Panel.X, Case.Panel.Y, Case.Panel.Y);
        Rig.Commands({0x2C});
        Rig.Data({0xF8, 0x00});
        const bool St7789 = Case.Controller == TDisplayController::St7789;
        EXPECT_EQ(Tft.PixelShown(0, 0), St7789 ? 0xFF0000u : 0x00FFFFu) << PanelText(Case.Panel);
    }
}

// What the glass shows of a red pixel, by the display's state.
TEST(TftGlass, SleepDisplayOffInversionIdlePartialAndBgr)
{
    const struct {
        const char* Name;
        TBytes Commands; // each with no parameter, but MADCTL and PTLAR below
        uint8_t Madctl;
        bool PartialAway;
        uint32_t Shown;
    } Cases[] = {
        // Red 24 of 31 is 49 of 63, 199 of 255; inverted, 14 of 63.
        {"as drawn", {}, 0x00, false, 0xC70000},
        {"inversion", {0x21}, 0x00, false, 0x38FFFF},
        {"inversion off again", {0x21, 0x20}, 0x00, false, 0xC70000},
        {"display off", {0x28}, 0x00, false, 0x000000},
        {"sleep in", {0x10}, 0x00, false, 0x000000},
        {"BGR", {}, 0x08, false, 0x0000C7},
        {"partial mode, row outside", {0x12}, 0x00, true, 0x000000},
        {"partial mode, row inside", {0x12}, 0x00, false, 0xC70000},
        {"partial mode, then normal", {0x12, 0x13}, 0x00, true, 0xC70000},
        {"idle: eight colours", {0x39}, 0x00, false, 0xFF0000},
    };
    for (const auto& Case : Cases) {
        TTftController Tft(TDisplayController::Ili9341, {240, 320, 0, 0});
        TDisplayOnBench Rig(Tft);
        Wake(Rig);
        Rig.Commands({0x2C});
        Rig.Data({0xC0, 0x00}); // red 24 of 31: idle shows it full
        Rig.Commands({0x36});
        Rig.Data({Case.Madctl});
        Rig.Commands({0x30});
        Rig.Data({0, uint8_t(Case.PartialAway ? 10 : 0), 0, 20});
        for (uint8_t Command : Case.Commands)
            Rig.Commands({Command});
        EXPECT_EQ(Tft.PixelShown(0, 0), Case.Shown) << Case.Name;
    }
}

// The ST7789's IPS glass inverts unless INVON is set; the others do not.
TEST(TftGlass, TheSt7789PanelShowsInvertedWithoutInvon)
{
    TTftController Tft(TDisplayController::St7789, {240, 240, 0, 0});
    TDisplayOnBench Rig(Tft);
    Wake(Rig);
    Rig.Commands({0x2C});
    Rig.Data({0xF8, 0x00});
    EXPECT_EQ(Tft.PixelShown(0, 0), 0x00FFFFu);
    Rig.Commands({0x21});
    EXPECT_EQ(Tft.PixelShown(0, 0), 0xFF0000u);
}

// What a real chip would reject or ignore, each said in the bench log.
TEST(TftLog, SaysWhatARealChipWouldRejectOrIgnore)
{
    const struct {
        const char* Name;
        TDisplayController Controller;
        void (*Do)(TDisplayOnBench&);
        const char* Said;
    } Cases[] = {
        {"an unknown command", TDisplayController::St7735, [](TDisplayOnBench& Rig) { Rig.Commands({0xCB}); },
            "unknown command CB ignored, with its parameters: the ST7735 has none"},
        {"pixels before sleep out settled", TDisplayController::St7789,
            [](TDisplayOnBench& Rig) {
                Rig.Commands({0x11});
                Rig.Bench.Advance(Ms);
                Rig.Commands({0x2C});
            },
            "after sleep out, before the ST7789 has settled (5.0 ms)"},
        {"RAMWR outside a window", TDisplayController::Ili9341,
            [](TDisplayOnBench& Rig) {
                Wake(Rig);
                Window(Rig, 200, 300, 0, 9);
                Rig.Commands({0x2C});
            },
            "RAMWR into columns 200..300, rows 0..9, outside the RAM of 240 x 320 as MADCTL 00 addresses it"},
        {"a window ending before it starts", TDisplayController::Ili9341,
            [](TDisplayOnBench& Rig) {
                Wake(Rig);
                Window(Rig, 9, 0, 0, 9);
                Rig.Commands({0x2C});
            },
            "a window that ends before it starts: pixels ignored"},
        {"a reset pulse too short", TDisplayController::Ili9341,
            [](TDisplayOnBench& Rig) {
                ClearPortBit(Rig.Bench, DataPort, PinReset);
                Rig.Bench.Advance(3'000);
                SetPortBit(Rig.Bench, DataPort, PinReset);
            },
            "ns ignored, shorter than the ILI9341's 10000 ns"},
        {"a clock too fast", TDisplayController::Ili9341,
            [](TDisplayOnBench& Rig) {
                Rig.Bench.SetAccessTimeNs(10);
                Rig.Commands({0x00});
            },
            "SCL at 16.7 MHz, faster than the ILI9341's 10 MHz"},
        {"a command right after reset", TDisplayController::St7735,
            [](TDisplayOnBench& Rig) {
                ClearPortBit(Rig.Bench, DataPort, PinReset);
                Rig.Bench.Advance(20'000);
                SetPortBit(Rig.Bench, DataPort, PinReset);
                Rig.Commands({0x11});
            },
            "after reset, before the ST7735 is ready (5.0 ms)"},
        {"sleep out too soon after reset", TDisplayController::St7735,
            [](TDisplayOnBench& Rig) {
                Rig.Commands({0x01});
                Rig.Bench.Advance(10 * Ms);
                Rig.Commands({0x11});
            },
            "ms after reset, sooner than the 120.0 ms the ST7735 asks"},
    };
    for (const auto& Case : Cases) {
        TTftController Tft(Case.Controller, DefaultPanel(Case.Controller));
        TDisplayOnBench Rig(Tft);
        Case.Do(Rig);
        EXPECT_NE(Rig.Said().find(Case.Said), std::string::npos) << Case.Name << ": " << Rig.Said();
    }
}

// A whole set-up and frame as a library sends it says nothing.
TEST(TftLog, AProperSessionSaysNothing)
{
    TTftController Tft(TDisplayController::St7789, {240, 240, 0, 0});
    TDisplayOnBench Rig(Tft);
    Wake(Rig);
    Rig.Commands({0x36});
    Rig.Data({0x00});
    Rig.Commands({0x21, 0x13});
    Window(Rig, 0, 239, 0, 239);
    Rig.Commands({0x2C});
    Rig.Data(TBytes(240 * 2, 0x55));
    EXPECT_EQ(Rig.Said(), "");
}

} // namespace
