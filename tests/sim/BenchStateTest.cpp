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
    PortOfTwoBytes[9] = 2; // the port part's length, low byte
    std::vector<uint8_t> LcdLengthWrapped = Good;
    LcdLengthWrapped[11] = 0xFF; // the LCD part's length, high byte: past the end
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

} // namespace
