// What the VS1003 and VS1053b make of a stream's first bytes: each format
// against each chip, those a chip does not decode refused by name, those
// whose bytes do not tell enough taken.
#include "decoder/Vs10xxStreamFormat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;

std::vector<uint8_t> Bytes(std::string_view Text, size_t PadTo = 64)
{
    std::vector<uint8_t> Made(Text.begin(), Text.end());
    if (Made.size() < PadTo)
        Made.resize(PadTo, 0x55);
    return Made;
}

// RIFF, WAVE and a format chunk of the tag and bits given, as encoders write it.
std::vector<uint8_t> Wav(uint16_t Tag, uint16_t Bits)
{
    std::vector<uint8_t> Made = Bytes("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0"sv, 0);
    const auto Put16 = [&Made](unsigned Value) {
        Made.push_back(static_cast<uint8_t>(Value));
        Made.push_back(static_cast<uint8_t>(Value >> 8));
    };
    Put16(Tag);
    Put16(2);
    for (const unsigned Word : {0xAC44u, 0u, 0xB110u, 2u, 4u})
        Put16(Word);
    Put16(Bits);
    Made.resize(64, 0);
    return Made;
}

std::vector<uint8_t> Mp3Start()
{
    std::ifstream In(KORVANE_FIXTURES "/tone-8000-mono-8k.mp3", std::ios::binary);
    std::vector<uint8_t> Made{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    Made.resize(4096);
    return Made;
}

struct TFormatCase {
    const char* Name;
    std::vector<uint8_t> Head;
    // What each chip says: empty when it takes the stream.
    const char* Vs1003;
    const char* Vs1053;
};

TEST(Vs10xxStreamFormat, EachFormatAgainstEachChip)
{
    const char* Takes = "";
    const std::vector<TFormatCase> Cases = {
        {"MP3", Mp3Start(), Takes, Takes},
        {"Ogg", Bytes("OggS\0\x02\0\0"sv), "an Ogg Vorbis stream, which the VS1003 does not decode", Takes},
        {"FLAC", Bytes("fLaC\0\0\0\x22"sv), "a FLAC stream, which the VS1003 does not decode", Takes},
        {"Mp4",
            Bytes("\0\0\0\x20"
                  "ftypM4A "sv),
            "an MP4 file, which the VS1003 does not decode", Takes},
        {"AacAdts", Bytes("\xFF\xF1\x50\x80\x01\x1F\xFC"sv), "an AAC stream (ADTS), which the VS1003 does not decode",
            Takes},
        {"Wma", Bytes("\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv), Takes, Takes},
        {"MidiFormat0", Bytes("MThd\0\0\0\x06\0\0\0\x01"sv), Takes, Takes},
        {"MidiFormat1", Bytes("MThd\0\0\0\x06\0\x01\0\x02"sv),
            "a MIDI file of format 1, which the VS1003 does not decode (it plays format 0 files)",
            "a MIDI file of format 1, which the VS1053b does not decode (it plays format 0 files)"},
        {"WavPcm16", Wav(0x0001, 16), Takes, Takes},
        {"WavPcm8", Wav(0x0001, 8), Takes, Takes},
        {"WavImaAdpcm", Wav(0x0011, 4), Takes, Takes},
        {"WavMp3", Wav(0x0055, 0), Takes, Takes},
        {"WavPcm24", Wav(0x0001, 24),
            "a WAV of 24-bit PCM, which the VS1003 does not decode (it takes PCM of 8 or 16 bits, IMA ADPCM and MP3)",
            "a WAV of 24-bit PCM, which the VS1053b does not decode (it takes PCM of 8 or 16 bits, IMA ADPCM and MP3)"},
        {"WavExtensible", Wav(0xFFFE, 16), "a WAV of WAVE_FORMAT_EXTENSIBLE (0xFFFE), which the VS1003 does not decode",
            "a WAV of WAVE_FORMAT_EXTENSIBLE (0xFFFE), which the VS1053b does not decode"},
        {"WavFloat", Wav(0x0003, 32), "a WAV of format 0x0003, which the VS1003 does not decode",
            "a WAV of format 0x0003, which the VS1053b does not decode"},
        // The format chunk behind another: the chip decides.
        {"WavListFirst", Bytes("RIFF\x24\0\0\0WAVELIST\x04\0\0\0INFO"sv), Takes, Takes},
    };
    for (const TFormatCase& Case : Cases)
        for (const auto& [Chip, Says] :
            {std::pair{TVs10xxChip::Vs1003, Case.Vs1003}, std::pair{TVs10xxChip::Vs1053, Case.Vs1053}}) {
            const TVs10xxStreamCheck Check = CheckVs10xxStream(Chip, Case.Head, false);
            const std::string Expected = Says;
            EXPECT_EQ(Check.Search, Expected.empty() ? TMpegSearch::Found : TMpegSearch::Absent)
                << Case.Name << " on the " << Vs10xxFactsOf(Chip).Name;
            // The refusal starts with the format; the chip's takings follow.
            EXPECT_EQ(Check.Refused.substr(0, Expected.size()), Expected) << Case.Name;
            EXPECT_EQ(Check.Refused.empty(), Expected.empty()) << Case.Name;
        }
}

TEST(Vs10xxStreamFormat, AHeaderStillComingIsWaitedForAndOneCutShortIsRefused)
{
    std::vector<uint8_t> Head = Wav(0xFFFE, 16);
    Head.resize(30);
    std::string Refused;
    const TAudioSearch Search = Vs10xxAudioSearch(TVs10xxChip::Vs1053, Refused);
    EXPECT_EQ(Search(Head, false), TMpegSearch::NeedMore);
    EXPECT_EQ(Refused, "");
    EXPECT_EQ(Search(Head, true), TMpegSearch::Absent);
    EXPECT_EQ(Refused, "a WAV that ends inside its format chunk, with no sound to play");
    const std::vector<uint8_t> Midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    EXPECT_EQ(Search(std::span(Midi).first(9), false), TMpegSearch::NeedMore);
    EXPECT_EQ(Search(std::span(Midi).first(9), true), TMpegSearch::Absent);
    EXPECT_EQ(Search(Midi, true), TMpegSearch::Found);
    EXPECT_EQ(Search(Wav(0xFFFE, 16), false), TMpegSearch::Absent);
    EXPECT_NE(Refused.find("WAVE_FORMAT_EXTENSIBLE"), std::string::npos);
    // Nothing known: absent, with no format to name.
    EXPECT_EQ(Search(Bytes("plain text, no sound at all", 70 * 1024), false), TMpegSearch::Absent);
    EXPECT_EQ(Refused, "");
}

} // namespace
