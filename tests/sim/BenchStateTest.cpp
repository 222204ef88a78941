// The bench kept between runs of the command line: the next bench meets the
// chips, and the port's levels, as the last run left them; bytes that are no
// bench state change nothing.
#include "sim/BenchState.h"
#include "decoder/DecoderTransactions.h"
#include "lcd/LcdController.h"
#include "port/Session.h"

#include <gtest/gtest.h>

namespace {

using TDevice = TSimulatedBench::TDevice;

std::array<uint8_t, 504> Picture()
{
    std::array<uint8_t, 504> Bytes{};
    for (size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = static_cast<uint8_t>(I * 29 + 3);
    return Bytes;
}

// A bench that ran "lcd init", a picture and a decoder volume.
std::vector<uint8_t> StateOfAUsedBench()
{
    TSimulatedBench Sim;
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Sim.Pin(TDevice::Decoder);
    Vs1001Reset(Session);
    Vs1001WriteRegister(Session, Vs1001::Volume, 0x1428, TWordForm::OneWord);
    Sim.Pin(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
    return BenchStateBytes(Sim);
}

// As the command line opens it: the device plugged, then the state loaded.
TEST(BenchState, TheNextBenchMeetsTheChipsAndLevelsTheLastLeft)
{
    TSimulatedBench Next;
    Next.Pin(TDevice::Lcd);
    ASSERT_TRUE(LoadBenchState(Next, StateOfAUsedBench()));
    EXPECT_EQ(Next.Lcd.Ram(), Picture());
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_EQ(Next.Decoder.Register(Vs1001::Volume), 0x1428);
    EXPECT_EQ(Next.Bench.DataRegister() & 0x0C, 0x0C) << "RES and chip enable high, as the last run left them";

    // The port opening at those levels is no reset pulse: the panel takes
    // the next picture without an init.
    TSession Session(Next.Bench, Next.Bench.Clock());
    std::array<uint8_t, 504> Second = Picture();
    Second.fill(0xA5);
    LcdSendScreen(Session, Second);
    EXPECT_EQ(Next.Lcd.Ram(), Second);
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_TRUE(Next.Log.Entries().empty()) << Next.Log.Entries().front().Text;
}

TEST(BenchState, BytesThatAreNoStateChangeNothing)
{
    const std::vector<uint8_t> Good = StateOfAUsedBench();
    const auto Cut = [&Good](size_t Count) { return std::vector<uint8_t>(Good.begin(), Good.begin() + Count); };
    std::vector<uint8_t> Longer = Good;
    Longer.push_back(0);
    std::vector<uint8_t> OtherMagic = Good;
    OtherMagic[0] ^= 1;
    std::vector<uint8_t> PortOfTwoBytes = Good;
    PortOfTwoBytes[11] = 2; // the port part's length, low byte
    std::vector<uint8_t> LcdLengthWrapped = Good;
    LcdLengthWrapped[13] = 0xFF; // the LCD part's length, high byte: past the end
    // The display's part comes last: its controller byte follows its length.
    const size_t DisplayAt = Good.size() - (TSimulatedBench().Display().SavedState().size() + 9);
    std::vector<uint8_t> NoController = Good;
    NoController[DisplayAt] = 9;
    std::vector<uint8_t> DisplayCut = Cut(DisplayAt + 5);
    const uint32_t Shorter = uint32_t(DisplayCut.size() - DisplayAt);
    for (size_t I = 0; I < 4; ++I)
        DisplayCut[DisplayAt - 4 + I] = uint8_t(Shorter >> (24 - 8 * I));
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } Cases[] = {
        {"nothing", {}},
        {"the magic alone", Cut(8)},
        {"cut inside the LCD", Cut(40)},
        {"cut before its last byte", Cut(Good.size() - 1)},
        {"a byte more", Longer},
        {"another magic", OtherMagic},
        {"a port of two bytes", PortOfTwoBytes},
        {"a length past the end", LcdLengthWrapped},
        {"a display of no controller", NoController},
        {"a display cut inside its panel", DisplayCut},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSimulatedBench Sim;
        Sim.Pin(TDevice::Lcd);
        const std::vector<uint8_t> Before = BenchStateBytes(Sim);
        EXPECT_FALSE(LoadBenchState(Sim, Case.Bytes));
        EXPECT_EQ(BenchStateBytes(Sim), Before);
    }
}

// A state written before the displays (two-byte lengths, no display) still
// loads, the display left at power-on.
TEST(BenchState, TheFirstFormStillLoads)
{
    TSimulatedBench Used;
    TSession Session(Used.Bench, Used.Bench.Clock());
    Used.Pin(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
    std::vector<uint8_t> Bytes = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '1'};
    for (const std::vector<uint8_t>& Part :
        {std::vector<uint8_t>{Used.Bench.DataRegister()}, Used.Lcd.SavedState(), Used.Decoder.SavedState()}) {
        Bytes.push_back(uint8_t(Part.size() >> 8));
        Bytes.push_back(uint8_t(Part.size()));
        Bytes.insert(Bytes.end(), Part.begin(), Part.end());
    }
    TSimulatedBench Next;
    std::string Note;
    ASSERT_TRUE(LoadBenchState(Next, Bytes, &Note));
    EXPECT_EQ(Next.Lcd.Ram(), Picture());
    EXPECT_EQ(Note, "");
}

// The display comes back when the next run names the same module; another
// module starts at power-on, and the note says which was kept.
TEST(BenchState, TheDisplayComesBackForTheSameModuleAlone)
{
    const TDisplayPanel Panel{135, 240, 52, 40};
    TSimulatedBench Used;
    Used.ChooseDisplay(TDisplayController::St7789, Panel);
    const std::vector<uint8_t> Ram = Used.Display().RamBytes();
    const std::vector<uint8_t> Bytes = BenchStateBytes(Used);

    TSimulatedBench Same;
    Same.ChooseDisplay(TDisplayController::St7789, Panel);
    Same.PowerCycle(); // new noise in its RAM
    ASSERT_NE(Same.Display().RamBytes(), Ram);
    std::string Note;
    ASSERT_TRUE(LoadBenchState(Same, Bytes, &Note));
    EXPECT_EQ(Same.Display().RamBytes(), Ram);
    EXPECT_EQ(Note, "");

    TSimulatedBench Other;
    Other.ChooseDisplay(TDisplayController::St7789, {240, 240, 0, 0});
    const std::vector<uint8_t> OtherRam = Other.Display().RamBytes();
    ASSERT_TRUE(LoadBenchState(Other, Bytes, &Note));
    EXPECT_EQ(Other.Display().RamBytes(), OtherRam);
    EXPECT_EQ(Note, "the bench state held an ST7789 135x240+52+40; this run's ST7789 240x240 starts at power-on");
}

} // namespace
