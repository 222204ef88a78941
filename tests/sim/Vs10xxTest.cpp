#include "sim/Vs10xx.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/Vs10xxPlayer.h"
#include "decoder/Vs10xxPlugin.h"
#include "decoder/Vs10xxRecorder.h"
#include "decoder/Vs10xxTransactions.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sound/WavDecoder.h"
#include "support/MemorySource.h"
#include "support/Mp3Reference.h"
#include "support/PluginFrames.h"
#include "support/Vs10xxOnBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint64_t Ms = 1'000'000;

std::string Fixture(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/" + Name;
}

class Vs10xxChips : public ::testing::TestWithParam<TVs10xxChip> { };

std::string ChipName(const ::testing::TestParamInfo<TVs10xxChip>& Info)
{
    return Info.param == TVs10xxChip::Vs1003 ? "Vs1003" : "Vs1053";
}

TEST_P(Vs10xxChips, ResetValuesVersionAndStartUp)
{
    Vs10xxBench B(GetParam());
    const TVs10xxFacts Facts = Vs10xxFactsOf(GetParam());
    Vs10xxReset(B.Session);
    // DREQ stays low for the start-up cycles at 12.288 MHz, then rises.
    const uint64_t StartUpNs = Facts.StartUpCycles * 1'000'000'000 / 12'288'000;
    B.Bench.Advance(StartUpNs - 20'000);
    EXPECT_FALSE(GetPortBit(B.Bench, StatusPort, PinDataRequest));
    B.Bench.Advance(40'000);
    EXPECT_TRUE(GetPortBit(B.Bench, StatusPort, PinDataRequest));

    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Mode), Facts.ModeAtReset);
    EXPECT_EQ(Vs10xxVersion(B.Session), GetParam() == TVs10xxChip::Vs1003 ? 3u : 4u);
    for (const uint8_t Register : {Vs10xx::Bass, Vs10xx::ClockF, Vs10xx::DecodeTime, Vs10xx::Hdat0, Vs10xx::Hdat1,
             Vs10xx::AiAddr, Vs10xx::Volume, Vs10xx::AiCtrl0, Vs10xx::AiCtrl3})
        EXPECT_EQ(Vs10xxReadRegister(B.Session, Register), 0) << Vs10xx::RegisterNames[Register];

    // Written registers read back; HDAT0/HDAT1 are the chip's alone.
    for (const auto& [Register, Value] : {std::pair<uint8_t, uint16_t>{Vs10xx::Bass, 0x7A0F},
             {Vs10xx::ClockF, Vs10xxClockF(GetParam())}, {Vs10xx::Volume, 0x2040}, {Vs10xx::AiCtrl1, 0x0400}}) {
        Vs10xxWriteRegister(B.Session, Register, Value);
        EXPECT_EQ(Vs10xxReadRegister(B.Session, Register), Value) << Vs10xx::RegisterNames[Register];
    }
    Vs10xxWriteRegister(B.Session, Vs10xx::Hdat0, 0x1234);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Hdat0), 0);
    EXPECT_EQ(B.LogText(), "");
}

TEST_P(Vs10xxChips, WramTakesWordsAndInstructionsInTwoHalves)
{
    Vs10xxBench B(GetParam());
    ASSERT_TRUE(B.Initialise());
    Vs10xxWriteWram(B.Session, 0x1800, 0xBEEF);
    EXPECT_EQ(Vs10xxReadWram(B.Session, 0x1800), 0xBEEF);
    Vs10xxWriteRegister(B.Session, Vs10xx::WramAddr, 0x8050);
    for (const uint16_t Half : {0x1111, 0x2222, 0x3333, 0x4444})
        Vs10xxWriteRegister(B.Session, Vs10xx::Wram, Half);
    EXPECT_EQ(B.Chip.Wram(0x8050), 0x11112222u);
    EXPECT_EQ(B.Chip.Wram(0x8051), 0x33334444u);
    Vs10xxWriteRegister(B.Session, Vs10xx::WramAddr, 0x8051);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Wram), 0x3333);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Wram), 0x4444);
    // A hardware reset forgets them.
    Vs10xxReset(B.Session);
    EXPECT_EQ(B.Chip.Wram(0x8050), 0u);
}

// Stream bytes reach the FIFO only inside XDCS in the new mode, and only by
// BSYNC in the old one.
TEST_P(Vs10xxChips, StreamBytesAreFramedByXdcsOrByBsyncInTheOldMode)
{
    Vs10xxBench B(GetParam());
    ASSERT_TRUE(B.Initialise());
    // Lines at rest: SCL toggling with DC high leaves the FIFO alone.
    SPISend(B.Bench, 0xAB, 8, 1);
    EXPECT_EQ(B.Chip.StreamBytesTaken(), 0u);
    const std::vector<uint8_t> Bytes(10, 0x00);
    Vs10xxSendData(B.Session, Bytes.data(), Bytes.size());
    EXPECT_EQ(B.Chip.StreamBytesTaken(), 10u);

    Vs10xxWriteRegister(B.Session, Vs10xx::Mode, 0);
    ClearPortBit(B.Bench, DataPort, PinDC);
    for (int I = 0; I < 3; ++I)
        Vs1001StreamByte(B.Session, 0x00);
    EXPECT_EQ(B.Chip.StreamBytesTaken(), 13u);
    EXPECT_EQ(B.LogText(), "");
}

TEST_P(Vs10xxChips, TheBenchLogSaysWhereXdcsFramingOrDreqIsBroken)
{
    struct TCase {
        const char* Name;
        std::function<void(Vs10xxBench&)> Run;
        const char* Said;
    };
    const std::vector<TCase> Cases = {
        {"XDCS rising mid-byte",
            [](Vs10xxBench& B) {
                ClearPortBit(B.Bench, DataPort, PinDC);
                SPISend(B.Bench, 0x05, 5, 1);
                SetPortBit(B.Bench, DataPort, PinDC);
                const uint8_t Byte = 0;
                Vs10xxSendData(B.Session, &Byte, 1);
            },
            "1 stream byte cut short by XDCS rising: dropped"},
        {"a VS1001 player's framing, DC low at rest",
            [](Vs10xxBench& B) {
                ClearPortBit(B.Bench, DataPort, PinDC);
                Vs10xxReadRegister(B.Session, Vs10xx::Mode);
            },
            "XCS and XDCS low together: the bits went to SCI and SDI both"},
        {"bytes sent with DREQ low",
            [](Vs10xxBench& B) {
                // 8-bit mono at 8 kHz: 8 bytes a millisecond, far slower than the bus.
                std::vector<uint8_t> Wav
                    = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                        0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
                Wav.resize(8000, 0x80);
                Vs10xxSendData(B.Session, Wav.data(), Wav.size());
                Vs10xxWriteRegister(B.Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmReset);
            },
            "stream bytes lost, FIFO full (sent while DREQ was low)"},
        {"SCI written before start-up ends",
            [](Vs10xxBench& B) {
                Vs10xxReset(B.Session);
                Vs10xxWriteRegister(B.Session, Vs10xx::Volume, 0x2020);
            },
            "SCI write of VOL"},
        {"CLOCKF telling another crystal",
            [](Vs10xxBench& B) { Vs10xxWriteRegister(B.Session, Vs10xx::ClockF, 0x8000 | 1000); },
            "says a 12.000 MHz crystal; the board has 12.288 MHz"},
    };
    for (const TCase& Case : Cases) {
        Vs10xxBench B(GetParam());
        ASSERT_TRUE(B.Initialise());
        Case.Run(B);
        EXPECT_NE(B.LogText().find(Case.Said), std::string::npos) << Case.Name << ": " << B.LogText();
    }
}

TEST_P(Vs10xxChips, Mp3PlaysSampleForSampleAsLibmpg123DecodesIt)
{
    for (const char* Name : {"tone-44100-stereo-128k.mp3", "tone-22050-mono-64k.mp3"}) {
        Vs10xxBench B(GetParam());
        ASSERT_TRUE(B.Initialise());
        const TPlayed Played = B.Play(ReadWholeFile(Fixture(Name)));
        EXPECT_EQ(Played.End, TPlayEnd::Finished);
        B.Bench.Advance(1000 * Ms);
        const TReferenceDecoding Reference = DecodeMp3File(Fixture(Name));
        EXPECT_EQ(B.Sound.SampleRate, Reference.SampleRate) << Name;
        EXPECT_TRUE(B.Sound.Samples == Reference.Stereo)
            << Name << ": " << B.Sound.Samples.size() << " samples played, " << Reference.Stereo.size() << " decoded";
        EXPECT_EQ(B.LogText(), "") << Name;
    }
}

TEST(Vs1053, OggVorbisPlaysSampleForSampleAsLibvorbisfileDecodesIt)
{
    for (const char* Name : {"tone-44100-stereo-q0.ogg", "tone-22050-mono-q0.ogg"}) {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        ASSERT_TRUE(B.Initialise());
        B.Play(ReadWholeFile(Fixture(Name)));
        B.Bench.Advance(1000 * Ms);
        const TReferenceDecoding Reference = DecodeOggFile(Fixture(Name));
        EXPECT_EQ(B.Sound.SampleRate, Reference.SampleRate) << Name;
        EXPECT_TRUE(B.Sound.Samples == Reference.Stereo)
            << Name << ": " << B.Sound.Samples.size() << " samples played, " << Reference.Stereo.size() << " decoded";
        EXPECT_EQ(B.LogText(), "") << Name;
    }
}

// The stream's information while it plays, read as the page reads it.
TEST(Vs1053, DecodeTimeAndStreamInformationFollowTheStream)
{
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    const std::vector<uint8_t> File = ReadWholeFile(Fixture("tone-44100-stereo-128k.mp3"));
    std::string Info;
    std::string Time;
    TMemorySource Source(File);
    struct THost final : TPlayerHost {
        std::string* Info;
        std::string* Time;
        const TVs10xx* Chip;
        std::string Format;
        void ProcessMessages() override { }
        bool StopRequested() override { return false; }
        bool ReadTimeWanted() override { return true; }
        void ShowReadTime(const std::string& DecodeTime, const std::string& StreamInfo) override
        {
            *Time = DecodeTime;
            *Info = StreamInfo;
            Format = Chip->StreamFormat();
        }
    } Host;
    Host.Info = &Info;
    Host.Time = &Time;
    Host.Chip = &B.Chip;
    PlayStream(B.Session, Source, Host, Vs10xxWire(B.Session, TVs10xxChip::Vs1053));
    EXPECT_EQ(Info, "MP3 128Kbits/s 44100 Hz Stereo ");
    EXPECT_EQ(Host.Format, "MP3");
    EXPECT_EQ(Time.substr(0, 3), "0:0");
    EXPECT_EQ(Vs10xxStreamInfoText(0x5622, 4000, Vs10xx::Hdat1Ogg), "Ogg Vorbis 32Kbits/s 22050 Hz Mono ");
}

TEST(Vs1053, TheEndOfAStreamClearsSmCancelWithEndFillBytes)
{
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    Vs10xxWriteWram(B.Session, Vs10xx::EndFillByte, 0x00AA);
    B.Play(ReadWholeFile(Fixture("tone-8000-mono-8k.mp3")));
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Mode) & Vs10xx::SmCancel, 0);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Hdat0), 0);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Hdat1), 0);
    // Cancelled, the chip has played all it took and takes the next stream
    // from its start.
    EXPECT_EQ(B.Chip.StreamFormat(), "");
    EXPECT_EQ(B.Sound.Samples, DecodeMp3File(Fixture("tone-8000-mono-8k.mp3")).Stereo);
    EXPECT_EQ(B.LogText(), "");
}

TEST(Vs10xxFormats, WhatTheBenchCannotDecodeIsSaidAndSilent)
{
    struct TCase {
        TVs10xxChip Chip;
        std::vector<uint8_t> Start;
        const char* Said;
    };
    using namespace std::literals;
    const auto Bytes = [](std::string_view Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); };
    const std::vector<TCase> Cases = {
        {TVs10xxChip::Vs1053, Bytes("fLaC\"\0\0\x10"sv),
            "FLAC stream: the VS1053b plays it only with VLSI's FLAC patch"},
        {TVs10xxChip::Vs1003, Bytes("OggS\x00\x02\x00\x00"sv), "Ogg Vorbis stream: the VS1003 does not decode it"},
        {TVs10xxChip::Vs1053, Bytes("MThd\0\0\0\x06"sv), "MIDI stream: a real VS1053b plays it, the bench does not"},
        {TVs10xxChip::Vs1053, {0xFF, 0xF1, 0x50, 0x80, 0x01, 0x1F, 0xFC}, "AAC stream: a real VS1053b plays it"},
        {TVs10xxChip::Vs1053, Bytes("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x03\0\x02\0"sv),
            "WAV stream with WAV format 0x0003"},
    };
    for (const TCase& Case : Cases) {
        Vs10xxBench B(Case.Chip);
        ASSERT_TRUE(B.Initialise());
        std::vector<uint8_t> Stream = Case.Start;
        Stream.resize(4096, 0x55);
        B.Play(Stream);
        EXPECT_NE(B.LogText().find(Case.Said), std::string::npos) << Case.Said << "\n" << B.LogText();
        EXPECT_TRUE(std::all_of(B.Sound.Samples.begin(), B.Sound.Samples.end(), [](int16_t S) { return S == 0; }));
    }
}

TEST(Vs10xxWav, PcmAndImaAdpcmPlayAsTheirSamples)
{
    // A 16-bit stereo WAV and the recorder's IMA ADPCM file of the same chip.
    std::vector<int16_t> Pcm;
    for (int I = 0; I < 4000; ++I)
        Pcm.push_back(static_cast<int16_t>(I * 7 - 14000));
    std::vector<uint8_t> File = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1,
        0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0x40, 0x1F, 0, 0};
    for (const int16_t Sample : Pcm) {
        File.push_back(static_cast<uint8_t>(Sample));
        File.push_back(static_cast<uint8_t>(Sample >> 8));
    }
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    B.Play(File);
    EXPECT_EQ(B.Sound.Samples, Pcm);
    EXPECT_EQ(B.Sound.SampleRate, 44100u);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::AuData), 0xAC45);
}

// The example vector of VLSI's plugin format, loaded byte for byte.
TEST(Vs10xxPlugins, ARecordOfEachKindGoesOutAsSciWrites)
{
    const std::string Text = "#define PLUGIN_SIZE 10\n"
                             "const unsigned short plugin[10] = { /* Compressed plugin */\n"
                             "  0x0007, 0x0001, 0x8260, // WRAMADDR\n"
                             "  0x0006, 0x0002, 0x1234, 0x5678,\n"
                             "  0x0006, 0x8004, 0xabcdU,\n"
                             "};\n";
    const TVs10xxPlugin Plugin = ReadVs10xxPlugin(std::vector<uint8_t>(Text.begin(), Text.end()));
    EXPECT_EQ(Plugin.Records, 3u);
    EXPECT_EQ(Plugin.Writes, 7u);
    const std::vector<uint8_t> Binary = {0x00, 0x07, 0x00, 0x01, 0x82, 0x60, 0x00, 0x06, 0x00, 0x02, 0x12, 0x34, 0x56,
        0x78, 0x00, 0x06, 0x80, 0x04, 0xAB, 0xCD};
    EXPECT_EQ(ReadVs10xxPlugin(Binary).Words, Plugin.Words);

    EXPECT_EQ(PluginFrames(Plugin),
        (std::vector<std::string>{"CE0 D/C1 02 07 82 60 CE1", "CE0 D/C1 02 06 12 34 CE1", "CE0 D/C1 02 06 56 78 CE1",
            "CE0 D/C1 02 06 AB CD CE1", "CE0 D/C1 02 06 AB CD CE1", "CE0 D/C1 02 06 AB CD CE1",
            "CE0 D/C1 02 06 AB CD CE1"}));

    // The chip keeps it: instruction words of two halves from 0x8260.
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    LoadVs10xxPlugin(B.Session, Plugin);
    EXPECT_EQ(B.Chip.Wram(0x8260), 0x12345678u);
    EXPECT_EQ(B.Chip.Wram(0x8261), 0xABCDABCDu);
    EXPECT_EQ(B.Chip.Wram(0x8262), 0xABCDABCDu);
    EXPECT_EQ(B.Chip.WramWordsWritten(), 6u);
}

TEST(Vs1053, ABoardStrappedForMidiPlaysOnlyAfterTheFix)
{
    Vs10xxBench B(TVs10xxChip::Vs1053);
    B.Chip.SetStraps({.Gpio0High = false, .Gpio1High = true});
    B.Chip.PowerOn(B.Bench.NowNs());
    ASSERT_TRUE(B.Initialise());
    EXPECT_TRUE(B.Chip.MidiMode());
    const std::vector<uint8_t> File = ReadWholeFile(Fixture("tone-8000-mono-8k.mp3"));
    B.Play(File);
    EXPECT_TRUE(B.Sound.Samples.empty());
    EXPECT_NE(B.LogText().find("real-time MIDI mode (GPIO1 high at boot)"), std::string::npos) << B.LogText();

    Vs10xxLeaveMidiMode(B.Session);
    EXPECT_FALSE(B.Chip.MidiMode());
    EXPECT_EQ(B.Chip.Wram(Vs10xx::GpioDirection), 3u);
    EXPECT_EQ(Vs10xxReadWram(B.Session, Vs10xx::GpioInput) & 2u, 0u);
    B.Play(File);
    B.Bench.Advance(1000 * Ms);
    EXPECT_EQ(B.Sound.Samples, DecodeMp3File(Fixture("tone-8000-mono-8k.mp3")).Stereo);
    // A hardware reset lets the strap win again.
    ASSERT_TRUE(B.Initialise());
    EXPECT_TRUE(B.Chip.MidiMode());
}

// The test tone recorded through HDAT0/HDAT1 into a WAV file, decoded again:
// 1 kHz at the level the microphone gives it.
TEST(Vs1053, ARecordingOfTheTestToneIsATestToneInAWavFile)
{
    for (const unsigned Rate : {8000u, 16000u}) {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        ASSERT_TRUE(B.Initialise());
        const TRecorded Recorded = Vs10xxRecord(B.Session, Rate, 0.5, nullptr);
        ASSERT_FALSE(Recorded.TimedOut);
        const size_t Blocks = (Rate / 2 + Vs10xx::AdpcmBlockSamples - 1) / Vs10xx::AdpcmBlockSamples;
        ASSERT_EQ(Recorded.Blocks.size(), Blocks * Vs10xx::AdpcmBlockBytes);
        const std::vector<uint8_t> File = ImaWavFile(Recorded.Blocks, Rate);

        TWavDecoder Wav;
        Wav.Feed(File.data(), File.size());
        std::vector<int16_t> Samples;
        while (const auto Frame = Wav.NextFrame()) {
            EXPECT_EQ(Frame->SampleRate, Rate);
            EXPECT_EQ(Frame->Channels, 1u);
            Samples.insert(Samples.end(), Frame->Samples, Frame->Samples + Frame->Frames);
        }
        ASSERT_EQ(Samples.size(), Blocks * Vs10xx::AdpcmBlockSamples);
        // Against the tone itself, IMA ADPCM's 4 bits give some 20 dB.
        double Signal = 0;
        double Noise = 0;
        for (size_t I = 0; I < Samples.size(); ++I) {
            const double Tone = TVs10xx::TestToneAmplitude * std::sin(2 * M_PI * TVs10xx::TestToneHz * I / Rate);
            Signal += Tone * Tone;
            Noise += (Samples[I] - Tone) * (Samples[I] - Tone);
        }
        EXPECT_GT(10 * std::log10(Signal / Noise), 18.0) << Rate;
        EXPECT_FALSE(B.Chip.Recording());
        EXPECT_EQ(B.LogText(), "");
    }
    Vs10xxBench Old(TVs10xxChip::Vs1003);
    ASSERT_TRUE(Old.Initialise());
    EXPECT_TRUE(Vs10xxRecord(Old.Session, 8000, 0.1, nullptr).TimedOut);
    EXPECT_NE(Old.LogText().find("recording is not modelled on the VS1003"), std::string::npos);
}

// Unread, the buffer fills a block at a time and empties when the next block
// has no room; what is read after an overflow starts at a block's header.
TEST(Vs1053, ARecordingReadTooSlowlyOverflowsAndReturnsToEmpty)
{
    constexpr size_t WordsPerBlock = Vs10xx::AdpcmBlockBytes / 2;
    const struct {
        uint64_t Blocks;
        size_t Words;
    } Cases[] = {{1, 128}, {7, 896}, {8, 0}, {9, 128}, {47, 896}, {8 * 500 + 3, 384}};
    for (const auto& Case : Cases) {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        ASSERT_TRUE(B.Initialise());
        Vs10xxWriteRegister(B.Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmAdpcm | Vs10xx::SmReset);
        // Half a block past the last one made, at 8 kHz.
        B.Bench.Advance((2 * Case.Blocks + 1) * Vs10xx::AdpcmBlockSamples * 1000 * Ms / (2 * 8000));
        const size_t Words = Vs10xxReadRegister(B.Session, Vs10xx::Hdat1);
        EXPECT_EQ(Words, Case.Words) << Case.Blocks;
        EXPECT_EQ(B.LogText().find("recording buffer overflowed and returned to empty") != std::string::npos,
            Case.Blocks >= 8)
            << Case.Blocks << ": " << B.LogText();
        if (Words == 0)
            continue;
        Vs10xxReadRegister(B.Session, Vs10xx::Hdat0);
        const uint16_t Header = Vs10xxReadRegister(B.Session, Vs10xx::Hdat0);
        EXPECT_LE(Header >> 8, 88) << Case.Blocks;
        EXPECT_EQ(Header & 0xFF, 0) << Case.Blocks;
        EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Hdat1), Words - 2) << Case.Blocks;
        static_assert(TVs10xx::RecordBufferWords == 8 * WordsPerBlock);
    }
}

// SCL within an SCI frame against CLKI over the chip's divider: the VS1003
// takes CLKI/7 for writes as for reads, the VS1053b CLKI/4 for writes.
TEST(Vs10xxClock, SclFasterThanTheChipTakesIsSaid)
{
    const struct {
        TVs10xxChip Chip;
        uint64_t AccessNs;
        bool Reading;
        const char* Said; // nullptr: nothing
    } Cases[] = {
        {TVs10xxChip::Vs1003, 70, false, nullptr},
        {TVs10xxChip::Vs1003, 70, true, nullptr},
        {TVs10xxChip::Vs1003, 50, false, "writing, faster than CLKI/7"},
        {TVs10xxChip::Vs1003, 50, true, "faster than CLKI/7"},
        {TVs10xxChip::Vs1053, 70, true, nullptr},
        {TVs10xxChip::Vs1053, 40, false, nullptr},
        {TVs10xxChip::Vs1053, 40, true, "in an SCI read, faster than CLKI/7"},
        {TVs10xxChip::Vs1053, 25, false, "writing, faster than CLKI/4"},
    };
    for (const auto& Case : Cases) {
        Vs10xxBench B(Case.Chip);
        ASSERT_TRUE(B.Initialise());
        B.Bench.SetAccessTimeNs(Case.AccessNs);
        if (Case.Reading)
            Vs10xxReadRegister(B.Session, Vs10xx::Status);
        else
            Vs10xxWriteRegister(B.Session, Vs10xx::Volume, 0x2020);
        const std::string Said = B.LogText();
        if (Case.Said)
            EXPECT_NE(Said.find(Case.Said), std::string::npos) << Case.AccessNs << " ns: " << Said;
        else
            EXPECT_EQ(Said.find("SCL at"), std::string::npos) << Case.AccessNs << " ns: " << Said;
    }
}

TEST_P(Vs10xxChips, TheSineTestPlaysOneKilohertzUntilItsEnd)
{
    Vs10xxBench B(GetParam());
    ASSERT_TRUE(B.Initialise());
    Vs10xxSineTest(B.Session, true);
    B.Bench.Advance(100 * Ms);
    Vs10xxSineTest(B.Session, false);
    const std::vector<int16_t>& S = B.Sound.Samples;
    ASSERT_GT(S.size(), 6000u);
    unsigned Crossings = 0;
    for (size_t I = 2; I < S.size(); I += 2)
        Crossings += (S[I - 2] < 0) != (S[I] < 0);
    EXPECT_NEAR(Crossings / 2.0 * B.Sound.SampleRate / (S.size() / 2.0), 1000.0, 15);
    EXPECT_EQ(B.Sound.SampleRate, 32000u);
    const size_t Before = S.size();
    B.Bench.Advance(100 * Ms);
    EXPECT_EQ(B.Sound.Samples.size(), Before);
    EXPECT_EQ(Vs10xxReadRegister(B.Session, Vs10xx::Mode), Vs10xx::SmSdiNew);
}

INSTANTIATE_TEST_SUITE_P(Chips, Vs10xxChips, ::testing::Values(TVs10xxChip::Vs1003, TVs10xxChip::Vs1053), ChipName);

} // namespace
