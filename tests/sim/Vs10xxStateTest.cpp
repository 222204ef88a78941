#include "decoder/Vs10xxTransactions.h"
#include "port/ParallelPortFunctions.h"
#include "sim/Vs10xx.h"
#include "support/Vs10xxOnBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Vs10xxTests;

// The four ways a board may strap GPIO0 and GPIO1, read at a hardware reset.
TEST(Vs10xxStraps, BothPinsChooseHowTheChipBoots)
{
    struct TCase {
        TVs10xxStraps Straps;
        bool MidiOnVs1053;
        bool LooksForEeprom;
    };
    const TCase Cases[] = {
        {{false, false}, false, false},
        {{false, true}, true, false},
        {{true, false}, false, true},
        {{true, true}, false, true},
    };
    for (const TVs10xxChip Which : {TVs10xxChip::Vs1003, TVs10xxChip::Vs1053}) {
        for (const TCase& Case : Cases) {
            const std::string Name = std::string(Vs10xxFactsOf(Which).Name) + " GPIO0 "
                + (Case.Straps.Gpio0High ? "high" : "low") + ", GPIO1 " + (Case.Straps.Gpio1High ? "high" : "low");
            Vs10xxBench B(Which);
            B.Chip.SetStraps(Case.Straps);
            ASSERT_TRUE(B.Initialise()) << Name;
            const bool Midi = Which == TVs10xxChip::Vs1053 && Case.MidiOnVs1053;
            EXPECT_EQ(B.Chip.MidiMode(), Midi) << Name;
            EXPECT_EQ(Vs10xxReadWram(B.Session, Vs10xx::GpioInput) & 3u,
                (Case.Straps.Gpio0High ? 1u : 0u) | (Case.Straps.Gpio1High ? 2u : 0u))
                << Name;
            // Said once, however often the chip boots.
            ASSERT_TRUE(B.Initialise()) << Name;
            const std::string Log = B.LogText();
            const std::string Said = "GPIO0 high at boot: the chip looks for an SPI boot EEPROM, finds none on the "
                                     "bench and starts as a decoder\n";
            EXPECT_EQ(Log, Case.LooksForEeprom ? Said : "") << Name;
            // A chip that is no MIDI synthesiser plays the stream.
            B.Play(ReadWholeFile(Fixture("tone-8000-mono-8k.mp3")));
            B.Bench.Advance(1000 * Ms);
            EXPECT_EQ(B.Sound.Samples.empty(), Midi) << Name;
        }
    }
}

// What `decoder init`, `volume`, `load-plugin` and `play` leave for the next
// run: each state read back gives the same bytes and the same chip.
TEST(Vs10xxState, ARoundTripKeepsWhatTheNextRunNeeds)
{
    struct TCase {
        const char* Name;
        TVs10xxChip Which;
        std::function<void(Vs10xxBench&)> Do;
    };
    const std::vector<TCase> Cases = {
        {"at power-on", TVs10xxChip::Vs1053, [](Vs10xxBench&) {}},
        {"initialised, volume set", TVs10xxChip::Vs1003,
            [](Vs10xxBench& B) {
                ASSERT_TRUE(B.Initialise());
                Vs10xxSetVolume(B.Session, 0x20, 0x40);
            }},
        {"WRAM and instruction words written", TVs10xxChip::Vs1053,
            [](Vs10xxBench& B) {
                ASSERT_TRUE(B.Initialise());
                Vs10xxWriteWram(B.Session, 0x1800, 0xBEEF);
                Vs10xxWriteWram(B.Session, 0x1801, 0x0102);
                Vs10xxWriteRegister(B.Session, Vs10xx::WramAddr, 0x8050);
                for (const uint16_t Half : {0x1111, 0x2222, 0x3333})
                    Vs10xxWriteRegister(B.Session, Vs10xx::Wram, Half);
                Vs10xxWriteRegister(B.Session, Vs10xx::WramAddr, 0xFFFF);
                Vs10xxWriteRegister(B.Session, Vs10xx::Wram, 0x5A5A);
            }},
        {"strapped for MIDI", TVs10xxChip::Vs1053,
            [](Vs10xxBench& B) {
                B.Chip.SetStraps({false, true});
                ASSERT_TRUE(B.Initialise());
            }},
        {"held in reset", TVs10xxChip::Vs1003,
            [](Vs10xxBench& B) {
                B.Chip.SetStraps({true, false});
                ClearPortBit(B.Bench, DataPort, PinReset);
            }},
    };
    for (const TCase& Case : Cases) {
        Vs10xxBench Before(Case.Which);
        Case.Do(Before);
        const std::vector<uint8_t> Saved = Before.Chip.SavedState();
        TVs10xx After(Case.Which);
        ASSERT_TRUE(After.LoadState(Saved)) << Case.Name;
        EXPECT_EQ(After.SavedState(), Saved) << Case.Name;
        for (uint8_t Register = 0; Register < Vs10xx::RegisterCount; ++Register)
            EXPECT_EQ(After.Register(Register), Before.Chip.Register(Register))
                << Case.Name << " " << Vs10xx::RegisterNames[Register];
        for (const uint16_t Address : {0x1800, 0x1801, 0x8050, 0x8051, 0xFFFF})
            EXPECT_EQ(After.Wram(Address), Before.Chip.Wram(Address)) << Case.Name << " " << Address;
        EXPECT_EQ(After.WramWordsWritten(), Before.Chip.WramWordsWritten()) << Case.Name;
        EXPECT_EQ(After.InReset(), Before.Chip.InReset()) << Case.Name;
        EXPECT_EQ(After.MidiMode(), Before.Chip.MidiMode()) << Case.Name;
        EXPECT_EQ(After.Straps().Gpio0High, Before.Chip.Straps().Gpio0High) << Case.Name;
        EXPECT_EQ(After.Straps().Gpio1High, Before.Chip.Straps().Gpio1High) << Case.Name;
    }
}

// Three runs chained: the chip initialised in one, its volume set in the
// next, a stream played in the third, each on a bench of its own that gets
// the port's levels back after the chip, as a kept bench state does.
TEST(Vs10xxState, InitVolumeAndPlayChainAcrossRuns)
{
    std::vector<uint8_t> Kept;
    uint8_t Latch = 0;
    const auto Restored = [&Kept, &Latch](Vs10xxBench& B) {
        ASSERT_TRUE(B.Chip.LoadState(Kept));
        B.Bench.RestoreDataRegister(Latch);
    };
    {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        ASSERT_TRUE(B.Initialise());
        Kept = B.Chip.SavedState();
        Latch = B.Bench.DataRegister();
    }
    {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        Restored(B);
        EXPECT_TRUE(GetPortBit(B.Bench, StatusPort, PinDataRequest));
        Vs10xxSetVolume(B.Session, 0x10, 0x10);
        EXPECT_EQ(B.LogText(), "");
        Kept = B.Chip.SavedState();
        Latch = B.Bench.DataRegister();
    }
    Vs10xxBench B(TVs10xxChip::Vs1053);
    Restored(B);
    EXPECT_EQ(B.Chip.Register(Vs10xx::ClockF), Vs10xxClockF(TVs10xxChip::Vs1053));
    EXPECT_EQ(B.Chip.Register(Vs10xx::Volume), 0x1010);
    B.Play(ReadWholeFile(Fixture("tone-8000-mono-8k.mp3")));
    B.Bench.Advance(1000 * Ms);
    // The whole stream heard, 8 dB below the file.
    const std::vector<int16_t> File = DecodeMp3File(Fixture("tone-8000-mono-8k.mp3")).Stereo;
    ASSERT_EQ(B.Sound.Samples.size(), File.size());
    const auto Peak
        = [](const std::vector<int16_t>& Samples) { return *std::max_element(Samples.begin(), Samples.end()); };
    EXPECT_NEAR(Peak(B.Sound.Samples), Peak(File) * std::pow(10.0, -8.0 / 20), Peak(File) / 50.0);
    EXPECT_EQ(B.LogText(), "");
}

TEST(Vs10xxState, DamagedBytesLeaveTheChipAsItWas)
{
    Vs10xxBench Source(TVs10xxChip::Vs1053);
    ASSERT_TRUE(Source.Initialise());
    Vs10xxWriteWram(Source.Session, 0x1800, 0xBEEF);
    Vs10xxWriteRegister(Source.Session, Vs10xx::WramAddr, 0x8050);
    Vs10xxWriteRegister(Source.Session, Vs10xx::Wram, 0x1111);
    Vs10xxWriteRegister(Source.Session, Vs10xx::Wram, 0x2222);
    const std::vector<uint8_t> Good = Source.Chip.SavedState();
    // Form, chip, flags, 16 registers, WRAMADDR, count; then the runs.
    const size_t Runs = 3 + 32 + 2 + 4;
    ASSERT_EQ(Good.size(), Runs + (4 + 2) + (4 + 4));
    const auto With = [&Good](size_t At, uint8_t Value) {
        std::vector<uint8_t> Bytes = Good;
        Bytes[At] = Value;
        return Bytes;
    };
    const auto Cut = [&Good](size_t Length) { return std::vector<uint8_t>(Good.begin(), Good.begin() + Length); };
    std::vector<uint8_t> Longer = Good;
    Longer.push_back(0);
    // Each run right, but out of their rising order.
    std::vector<uint8_t> Backwards = Cut(Runs);
    Backwards.insert(Backwards.end(), Good.begin() + Runs + 6, Good.end());
    Backwards.insert(Backwards.end(), Good.begin() + Runs, Good.begin() + Runs + 6);
    std::vector<uint8_t> PastTheEnd = Cut(Runs);
    PastTheEnd.insert(PastTheEnd.end(), {0xFF, 0xFF, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02});
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } Cases[] = {
        {"empty", {}},
        {"another form", With(0, 2)},
        {"another chip's", With(1, static_cast<uint8_t>(TVs10xxChip::Vs1003))},
        {"an unknown flag", With(2, Good[2] | 0x80)},
        {"in reset and started", With(2, Good[2] | 0x04)},
        {"cut in the registers", Cut(20)},
        {"cut before the count", Cut(Runs - 1)},
        {"cut in a run's header", Cut(Runs + 3)},
        {"cut in a run's words", Cut(Good.size() - 1)},
        {"a run of no words", With(Runs + 3, 0)},
        {"a run past the last address", PastTheEnd},
        {"runs out of order", Backwards},
        {"a byte after the last run", Longer},
    };
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    Vs10xxSetVolume(B.Session, 0x30, 0x30);
    const std::vector<uint8_t> Before = B.Chip.SavedState();
    for (const auto& Case : Cases) {
        EXPECT_FALSE(B.Chip.LoadState(Case.Bytes)) << Case.Name;
        EXPECT_EQ(B.Chip.SavedState(), Before) << Case.Name;
    }
    // The VS1003 has no MIDI mode to be kept in.
    TVs10xx Vs1003(TVs10xxChip::Vs1003);
    std::vector<uint8_t> Midi = Vs1003.SavedState();
    Midi[2] |= 0x10;
    EXPECT_FALSE(Vs1003.LoadState(Midi));
}

} // namespace
