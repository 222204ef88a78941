// What a real chip would reject or lose, said in the bench log with its
// effect on the model, one table per device.
#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Player.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/ChipEnableFrameSend.h"
#include "support/Mp3Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>

namespace {

using TDevice = TSimulatedBench::TDevice;

// A device of the bench reset and started up, chip enable high, the log
// empty, the port at the access time given.
class BenchLogRig {
public:
    explicit BenchLogRig(TDevice Device, uint64_t AccessTimeNs = TBench::DefaultAccessTimeNs)
    {
        Sim.Pin(Device);
        PortOut(Sim.Bench, DataPort, 0x00);
        PortOut(Sim.Bench, DataPort, 0x0C);
        Sim.Bench.Advance(Sim.Decoder.StartUpNs());
        Sim.Bench.SetAccessTimeNs(AccessTimeNs);
        Sim.Log.Clear();
    }
    // Whole bytes in one chip-enable frame, D/C as given.
    void Frame(std::initializer_list<uint8_t> Bytes, bool Data = false) { SendFrame(Session.Port(), Bytes, Data); }
    // SCL (bit 0) and SI (bit 1) written one access each in a chip-enable
    // frame, RES high.
    void Lines(std::initializer_list<uint8_t> Levels)
    {
        for (const uint8_t Level : Levels)
            PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | Level));
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable));
    }
    // Command bytes in a frame, two writes a bit: SI set as SCL falls, then
    // SCL rising.
    void Wave(std::initializer_list<uint8_t> Bytes)
    {
        std::vector<uint8_t> Levels;
        for (const uint8_t Byte : Bytes)
            for (int Bit = 7; Bit >= 0; --Bit) {
                const uint8_t Si = uint8_t(((Byte >> Bit) & 1) << PinData);
                Levels.insert(Levels.end(), {Si, uint8_t(Si | 1u << PinClock)});
            }
        for (const uint8_t Level : Levels)
            PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | Level));
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable));
    }
    void Stream(const std::vector<uint8_t>& Bytes, size_t From, size_t To)
    {
        for (size_t I = From; I < To; ++I)
            Vs1001StreamByte(Session, Bytes[I]);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> Texts;
        for (const TBenchLogEntry& Entry : Sim.Log.Entries())
            Texts.push_back(Entry.Device + ": " + Entry.Text);
        return Texts;
    }

    // Plays a file as the program's player does, honouring DREQ.
    void Play(const char* File)
    {
        TFileStreamSource Source(std::string(KORVANE_FIXTURES) + "/" + File);
        TUnattendedPlayerHost Host(Session);
        PlayStream(Session, Source, Host);
    }

    TSimulatedBench Sim;
    TSession Session{Sim.Bench, Sim.Bench.Clock()};
    TPcmRecorder Sound;
    std::array<uint8_t, TPcd8544::Columns * TPcd8544::Banks> RamBefore{};
};

bool AllZero(const std::array<uint8_t, TPcd8544::Columns * TPcd8544::Banks>& Ram)
{
    return std::all_of(Ram.begin(), Ram.end(), [](uint8_t Byte) { return Byte == 0; });
}

struct TRule {
    const char* Name;
    TDevice Device;
    uint64_t AccessTimeNs;
    std::function<void(BenchLogRig&)> Break;
    const char* Said; // the one entry, as a pattern
    std::function<void(BenchLogRig&)> Effect; // checks what the model made of it
};

class BenchLogRules : public ::testing::TestWithParam<TRule> { };

TEST_P(BenchLogRules, EachRuleIsSaidOnceWithItsEffectOnTheModel)
{
    const TRule& Rule = GetParam();
    BenchLogRig Rig(Rule.Device, Rule.AccessTimeNs);
    Rule.Break(Rig);
    const auto Texts = Rig.Texts();
    ASSERT_EQ(Texts.size(), 1u) << (Texts.empty() ? "nothing said" : Texts[0] + " and more");
    EXPECT_TRUE(std::regex_match(Texts[0], std::regex(Rule.Said))) << Texts[0];
    Rule.Effect(Rig);
}

std::vector<uint8_t> Mp3()
{
    return ReadWholeFile(std::string(KORVANE_FIXTURES) + "/tone-44100-stereo-128k.mp3");
}

const TRule LcdRules[] = {
    {"ChipEnableRisesMidByte", TDevice::Lcd, 1000,
        [](BenchLogRig& Rig) {
            // Five bits of a data byte, then a whole one.
            TPortBackend& Port = Rig.Session.Port();
            SetPortBit(Port, DataPort, PinDC);
            ClearPortBit(Port, DataPort, PinChipEnable);
            SPISend(Port, 0x1F, 5, 1);
            SetPortBit(Port, DataPort, PinChipEnable);
            Rig.Frame({0xA5}, true);
        },
        "LCD: 5 bits dropped, chip enable rose mid-byte",
        [](BenchLogRig& Rig) {
            EXPECT_EQ(Rig.Sim.Lcd.Ram()[0], 0xA5) << "the cut byte was dropped, the next one whole";
        }},
    {"ClockFasterThanFourMegahertz", TDevice::Lcd, 100,
        [](BenchLogRig& Rig) {
            // SI changes as SCL falls: every level lasts 100 ns, a clock 200.
            Rig.Wave({0x21, 0xC8, 0x20});
        },
        "LCD: SCL faster than the LCD's 4 MHz", [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Lcd.Vop(), 0x48); }},
    {"EveryLevelShorterThan100Ns", TDevice::Lcd, 0,
        [](BenchLogRig& Rig) {
            Rig.Frame({0x21, 0xC8, 0x20});
        },
        "LCD: SCL high for 0 ns, shorter than the LCD's 100 ns",
        [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Lcd.Vop(), 0x48); }},
    {"DataSetUpShorterThan100Ns", TDevice::Lcd, 150,
        [](BenchLogRig& Rig) {
            // SI and SCL change in one write; seven more bits make the byte.
            Rig.Lines({0x00, 0x03, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                0x01, 0x00});
        },
        "LCD: SI set up 0 ns before SCL rose, shorter than the LCD's 100 ns", [](BenchLogRig&) {}},
    {"DataHeldShorterThan100Ns", TDevice::Lcd, 50,
        [](BenchLogRig& Rig) {
            // SI changes while SCL is still high, one access after it rose;
            // seven more bits make the byte.
            Rig.Lines({0x02, 0x02, 0x02, 0x03, 0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                0x01, 0x00, 0x01, 0x00, 0x01, 0x00});
        },
        "LCD: SI changed 50 ns after SCL rose, held shorter than the LCD's 100 ns", [](BenchLogRig&) {}},
    {"CommandBeforeAnyReset", TDevice::Lcd, 1000,
        [](BenchLogRig& Rig) {
            Rig.Sim.PowerCycle(); // RES stays high
            Rig.Frame({0x21, 0xC8, 0x20, 0x0C});
        },
        "LCD: command ignored, no reset since power-on",
        [](BenchLogRig& Rig) {
            EXPECT_FALSE(Rig.Sim.Lcd.ResetSincePowerOn());
            EXPECT_EQ(Rig.Sim.Lcd.Vop(), 0);
            EXPECT_FALSE(AllZero(Rig.Sim.Lcd.Ram())) << "the RAM holds what it came up with";
            int Dark = 0;
            for (int Y = 0; Y < 48; ++Y)
                for (int X = 0; X < TPcd8544::Columns; ++X)
                    Dark += Rig.Sim.Lcd.PixelShown(X, Y);
            EXPECT_GT(Dark, 84 * 48 / 4) << "and the panel shows it as noise";
        }},
    {"DataBeforeAnyReset", TDevice::Lcd, 1000,
        [](BenchLogRig& Rig) {
            Rig.Sim.PowerCycle();
            Rig.RamBefore = Rig.Sim.Lcd.Ram();
            Rig.Frame({0x00, 0x00, 0x00, 0x00}, true);
        },
        "LCD: data ignored, no reset since power-on",
        [](BenchLogRig& Rig) {
            EXPECT_EQ(Rig.Sim.Lcd.Ram(), Rig.RamBefore);
            // A reset pulse, and the same bytes go in.
            TPortBackend& Port = Rig.Session.Port();
            ClearPortBit(Port, DataPort, PinReset);
            SetPortBit(Port, DataPort, PinReset);
            Rig.Frame({0x00, 0x00, 0x00, 0x00}, true);
            EXPECT_TRUE(Rig.Sim.Lcd.ResetSincePowerOn());
            EXPECT_EQ(Rig.Sim.Lcd.Ram()[3], 0x00);
            EXPECT_EQ(Rig.Sim.Lcd.X(), 4);
        }},
    {"BytesWhileHeldInReset", TDevice::Lcd, 1000,
        [](BenchLogRig& Rig) {
            Rig.Frame({0x21, 0xC8, 0x20, 0x0C});
            Rig.RamBefore = Rig.Sim.Lcd.Ram();
            ClearPortBit(Rig.Session.Port(), DataPort, PinReset);
            Rig.Frame({0x55, 0x55}, true);
        },
        "LCD: data ignored, held in reset",
        [](BenchLogRig& Rig) {
            EXPECT_EQ(Rig.Sim.Lcd.Ram(), Rig.RamBefore);
            EXPECT_TRUE(Rig.Sim.Lcd.PowerDown()) << "held in reset";
        }},
    {"ResetPulseTooShort", TDevice::Lcd, 50,
        [](BenchLogRig& Rig) {
            Rig.Sim.PowerCycle();
            TPortBackend& Port = Rig.Session.Port();
            ClearPortBit(Port, DataPort, PinReset);
            SetPortBit(Port, DataPort, PinReset);
        },
        "LCD: reset pulse of 50 ns ignored, shorter than 100 ns",
        [](BenchLogRig& Rig) {
            EXPECT_FALSE(Rig.Sim.Lcd.ResetSincePowerOn());
            EXPECT_FALSE(Rig.Sim.Lcd.PowerDown()) << "the registers were not reset";
        }},
};
INSTANTIATE_TEST_SUITE_P(Lcd, BenchLogRules, ::testing::ValuesIn(LcdRules),
    [](const ::testing::TestParamInfo<TRule>& Info) { return std::string(Info.param.Name); });

const TRule DecoderRules[] = {
    {"StreamPushedIntoAFullFifo", TDevice::Decoder, 100,
        [](BenchLogRig& Rig) {
            // Within one frame's playing time, far more than the FIFO holds.
            Rig.Stream(Mp3(), 0, 4000);
            EXPECT_EQ(Rig.Sim.Decoder.FifoFill(), TVs1001::FifoSize);
            Vs1001WriteRegister(Rig.Session, Vs1001::Mode, Vs1001::ModeReset, TWordForm::TwoBytes);
        },
        "Decoder: [0-9]+ stream bytes lost, FIFO full",
        [](BenchLogRig& Rig) {
            const std::string Text = Rig.Sim.Log.Entries()[0].Text;
            EXPECT_GT(std::stoi(Text), 1000) << "most of what did not fit";
        }},
    {"PlayerFallsBehind", TDevice::Decoder, 1000,
        [](BenchLogRig& Rig) {
            const std::vector<uint8_t> File = Mp3();
            // Sound resumes once a whole frame has come after the pause.
            Rig.Stream(File, 0, 1000);
            Rig.Sim.Bench.Advance(500'000'000);
            Rig.Stream(File, 1000, 2000);
            Rig.Sim.Bench.Advance(30'000'000);
        },
        "Decoder: ran dry for [0-9]+ ms", [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Decoder.DryGaps(), 1u); }},
    {"ClockFTellsTwelveMegahertzOnATwentyFourMegahertzCrystal", TDevice::Decoder, 100,
        [](BenchLogRig& Rig) { Vs1001Initialise(Rig.Session, TCrystal::Mhz12_288); },
        "Decoder: CLOCKF 0x9800 with a 24.576 MHz crystal",
        [](BenchLogRig& Rig) {
            // Twice as fast and an octave up: the chip counts on half its clock.
            Rig.Sim.Decoder.AttachSink(&Rig.Sound);
            const uint64_t Start = Rig.Sim.Bench.NowNs();
            Rig.Play("tone-44100-stereo-128k.mp3");
            const TReferenceDecoding Reference
                = DecodeMp3File(std::string(KORVANE_FIXTURES) + "/tone-44100-stereo-128k.mp3");
            EXPECT_EQ(Rig.Sound.SampleRate, 88200u);
            const double Seconds = double(Reference.Stereo.size()) / 2 / Reference.SampleRate;
            EXPECT_LT((Rig.Sim.Bench.NowNs() - Start) / 1e9, Seconds * 0.6);
            Rig.Sim.Decoder.DetachSink(&Rig.Sound);
        }},
    {"NoClockFOnATwelveMegahertzCrystal", TDevice::Decoder, 1000,
        [](BenchLogRig& Rig) {
            Rig.Sim.Decoder.SetCrystalHz(12'288'000);
            Vs1001SineTest(Rig.Session, true);
        },
        "Decoder: CLOCKF 0x0000 with a 12.288 MHz crystal",
        [](BenchLogRig& Rig) {
            // The 1 kHz test tone comes out an octave down, its rate halved.
            EXPECT_DOUBLE_EQ(Rig.Sim.Decoder.SineFrequency(), 500.0);
            Rig.Sim.Decoder.AttachSink(&Rig.Sound);
            Rig.Sim.Bench.Advance(100'000'000);
            EXPECT_EQ(Rig.Sound.SampleRate, 8000u);
            EXPECT_NEAR(double(Rig.Sound.Samples.size()) / 2, 800, 16) << "100 ms at 8 kHz";
            Rig.Sim.Decoder.DetachSink(&Rig.Sound);
        }},
};
INSTANTIATE_TEST_SUITE_P(Decoder, BenchLogRules, ::testing::ValuesIn(DecoderRules),
    [](const ::testing::TestParamInfo<TRule>& Info) { return std::string(Info.param.Name); });

const TRule FlashRules[] = {
    {"PageProgramWithoutWriteEnable", TDevice::SpiFlash, 1000,
        [](BenchLogRig& Rig) {
            Rig.Frame({0x02, 0x00, 0x01, 0x00, 0x12, 0x34});
        },
        "Flash: page program ignored, write not enabled",
        [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Flash.Memory()[0x100], 0xFF); }},
    {"SectorEraseWithoutWriteEnable", TDevice::SpiFlash, 1000,
        [](BenchLogRig& Rig) {
            const uint8_t Image[] = {0x00};
            Rig.Sim.Flash.LoadImage(Image, 1);
            Rig.Frame({0x20, 0x00, 0x00, 0x00});
        },
        "Flash: sector erase ignored, write not enabled",
        [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Flash.Memory()[0], 0x00); }},
    {"ClockedWithChipEnableHigh", TDevice::SpiFlash, 1000,
        [](BenchLogRig& Rig) {
            // Chip enable left high: a read ID goes nowhere, twice in one burst.
            SPISend(Rig.Session.Port(), 0x9F, 8, 1);
            SPIRead(Rig.Session.Port(), 8, 1);
        },
        "Flash: clocked with chip enable high: it takes nothing until chip enable goes low", [](BenchLogRig&) {}},
    {"ProgramOfAProtectedBlock", TDevice::SpiFlash, 1000,
        [](BenchLogRig& Rig) {
            Rig.Sim.Flash.SetPart(DefaultFlashPart(), true);
            Rig.Frame({0x06});
            Rig.Frame({0x02, 0x00, 0x01, 0x00, 0x12, 0x34});
        },
        "Flash: page program at 0x000100 ignored, protected \\(BP2..BP0 = 111.*",
        [](BenchLogRig& Rig) { EXPECT_EQ(Rig.Sim.Flash.Memory()[0x100], 0xFF); }},
    {"AnEraseThePartLacks", TDevice::SpiFlash, 1000,
        [](BenchLogRig& Rig) {
            Rig.Sim.Flash.SetPart(*FlashPartNamed("MX25L6406E"));
            Rig.Frame({0x06});
            Rig.Frame({0x52, 0x00, 0x00, 0x00});
        },
        "Flash: erase 0x52 ignored, the MX25L6406E has no such command", [](BenchLogRig&) {}},
};
INSTANTIATE_TEST_SUITE_P(Flash, BenchLogRules, ::testing::ValuesIn(FlashRules),
    [](const ::testing::TestParamInfo<TRule>& Info) { return std::string(Info.param.Name); });

void PrintTo(const TRule& Rule, std::ostream* Out)
{
    *Out << Rule.Name;
}

// Bounded: the oldest entries go, and how many went is counted.
TEST(BenchLog, KeepsTheNewestEntriesAndCountsTheDropped)
{
    TBenchLog Log(3);
    std::vector<std::string> Heard;
    Log.SetListener([&Heard](const TBenchLogEntry& Entry) { Heard.push_back(Entry.Text); });
    for (int I = 0; I < 5; ++I)
        Log.Add(uint64_t(I) * 1'000'000, "LCD", "entry " + std::to_string(I));
    ASSERT_EQ(Log.Entries().size(), 3u);
    EXPECT_EQ(Log.Entries().front().Text, "entry 2");
    EXPECT_EQ(Log.Dropped(), 2u);
    EXPECT_EQ(Heard.size(), 5u) << "the listener hears every one";
    EXPECT_EQ(BenchLogLine(Log.Entries().back()), "4.000 ms  LCD: entry 4");
    EXPECT_EQ(BenchLogLine({17'696'874'000, "LCD", "late"}), "17.696874 s  LCD: late");
}

} // namespace

namespace {

struct TIsaPlay {
    const char* Name;
    TSession::TPortReads Reads;
    const char* File;
    bool RunsDry;
};

class IsaSpeedPlayback : public ::testing::TestWithParam<TIsaPlay> { };

// At 1 us per access a port carries about 154 kbit/s of stream reading the
// data register back (52 accesses a byte) and about 307 kbit/s cached (26):
// a faster file runs dry, as it would stutter on a real ISA-speed port.
TEST_P(IsaSpeedPlayback, AFileFasterThanThePortRunsDryAndSaysSo)
{
    const TIsaPlay& Case = GetParam();
    TSimulatedBench Sim;
    Sim.Pin(TDevice::Decoder);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Session.SetPortReads(Case.Reads);
    PortOut(Sim.Bench, DataPort, 0x0C);
    TFileStreamSource Source(std::string(KORVANE_FIXTURES) + "/" + Case.File);
    TUnattendedPlayerHost Host(Session);
    PlayStream(Session, Source, Host);
    size_t Dry = 0;
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        Dry += Entry.Device == "Decoder" && Entry.Text.rfind("ran dry for ", 0) == 0;
    EXPECT_EQ(Dry > 0, Case.RunsDry);
    EXPECT_EQ(Dry, Sim.Log.Entries().size()) << "nothing else to say";
}

INSTANTIATE_TEST_SUITE_P(Files, IsaSpeedPlayback,
    ::testing::Values(TIsaPlay{"ReadBack128k", TSession::TPortReads::ReadBack, "tone-44100-stereo-128k.mp3", false},
        TIsaPlay{"ReadBack192k", TSession::TPortReads::ReadBack, "tone-48000-stereo-192k.mp3", true},
        TIsaPlay{"Cached256k", TSession::TPortReads::Cached, "tone-44100-stereo-256k.mp3", false},
        TIsaPlay{"Cached320k", TSession::TPortReads::Cached, "tone-44100-stereo-320k.mp3", true}),
    [](const ::testing::TestParamInfo<TIsaPlay>& Info) { return std::string(Info.param.Name); });

void PrintTo(const TIsaPlay& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

} // namespace
