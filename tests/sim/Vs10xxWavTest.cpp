#include "sim/Vs10xx.h"
#include "sound/WavDecoder.h"
#include "support/Vs10xxOnBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Vs10xxTests;

void Chunk(std::vector<uint8_t>& Bytes, const char* Id, uint32_t DeclaredSize, std::vector<uint8_t> Body = {})
{
    Bytes.insert(Bytes.end(), Id, Id + 4);
    Little(Bytes, DeclaredSize, 4);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
}

// A format chunk's 16 bytes: 44.1 kHz 16-bit mono under the tag given.
std::vector<uint8_t> FormatBody(uint16_t Tag, size_t Extra = 0)
{
    std::vector<uint8_t> Body;
    Little(Body, Tag, 2);
    Little(Body, 1, 2);
    Little(Body, 44100, 4);
    Little(Body, 88200, 4);
    Little(Body, 2, 2);
    Little(Body, 16, 2);
    Body.resize(Body.size() + Extra, 0);
    return Body;
}

std::vector<uint8_t> Riff(const char* Form = "WAVE")
{
    std::vector<uint8_t> Bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    Bytes.insert(Bytes.end(), Form, Form + 4);
    return Bytes;
}

// 20 ms of a full-scale square wave, so that silence is not taken for it.
std::vector<uint8_t> Sound()
{
    std::vector<uint8_t> Bytes;
    for (int I = 0; I < 882; ++I)
        Little(Bytes, (I / 50) % 2 ? 0x6000 : 0xA000, 2);
    return Bytes;
}

// Hands out a stream as a player reads it, noting the most the chip held.
class TWatchedSource final : public TStreamSource {
public:
    TWatchedSource(const std::vector<uint8_t>& Stream, const TVs10xx& Chip)
        : Bytes(Stream)
        , Watched(Chip)
    {
    }
    int64_t Read(uint8_t* Buffer, int64_t Max) override
    {
        Most = std::max(Most, Watched.BytesHeld());
        const int64_t Count = std::min<int64_t>({Max, 512, int64_t(Bytes.size() - At)});
        std::copy_n(Bytes.begin() + int64_t(At), Count, Buffer);
        At += size_t(Count);
        return Count;
    }
    bool AtEnd() override { return At >= Bytes.size(); }
    size_t Most = 0;

private:
    const std::vector<uint8_t>& Bytes;
    const TVs10xx& Watched;
    size_t At = 0;
};

// Headers that lie or that the chip does not take: said once, nothing heard,
// what was not decoded kept for whoever asks, and the bytes held bounded
// while the rest of the stream goes by.
TEST(Vs10xxWav, WhatCannotBePlayedIsSaidOnceInBoundedMemory)
{
    struct TCase {
        const char* Name;
        TVs10xxChip Chip;
        std::vector<uint8_t> Start;
        std::string NotDecoded; // empty: it plays
    };
    const auto Wav = [](const std::vector<std::vector<uint8_t>>& Chunks) {
        std::vector<uint8_t> Bytes = Riff();
        for (const auto& Part : Chunks)
            Bytes.insert(Bytes.end(), Part.begin(), Part.end());
        return Bytes;
    };
    const auto Made = [](const char* Id, uint32_t Size, std::vector<uint8_t> Body = {}) {
        std::vector<uint8_t> Bytes;
        Chunk(Bytes, Id, Size, std::move(Body));
        return Bytes;
    };
    std::vector<uint8_t> ManyChunks = Riff();
    for (int I = 0; I < 16; ++I)
        Chunk(ManyChunks, "LIST", 4096, std::vector<uint8_t>(4096, 0x5A));
    Chunk(ManyChunks, "fmt ", 16, FormatBody(1));
    Chunk(ManyChunks, "data", 0);
    const std::vector<TCase> Cases = {
        {"a format chunk of 4 GiB", TVs10xxChip::Vs1053, Wav({Made("fmt ", UINT32_MAX, FormatBody(1))}),
            "WAV with a format chunk of 4294967295 bytes"},
        {"a format chunk too short", TVs10xxChip::Vs1053, Wav({Made("fmt ", 8, FormatBody(1))}),
            "WAV with a format chunk of 8 bytes"},
        {"WAVE_FORMAT_EXTENSIBLE", TVs10xxChip::Vs1053, Wav({Made("fmt ", 40, FormatBody(0xFFFE, 24))}),
            "WAV with WAV format 0xFFFE (WAVE_FORMAT_EXTENSIBLE)"},
        {"24-bit PCM", TVs10xxChip::Vs1003,
            Wav({Made("fmt ", 16,
                [] {
                    auto Body = FormatBody(1);
                    Body[14] = 24;
                    return Body;
                }())}),
            "WAV with 24-bit PCM"},
        {"data before its format", TVs10xxChip::Vs1053, Wav({Made("data", 0)}), "WAV with data before its format"},
        {"a chunk of 2 MiB before the sound", TVs10xxChip::Vs1053, Wav({Made("LIST", 2u << 20)}),
            "WAV with a chunk of 2097152 bytes before the sound"},
        {"RIFF but no WAVE", TVs10xxChip::Vs1053, Riff("AVI "), "WAV with no RIFF WAVE header"},
        {"Ogg on the VS1003", TVs10xxChip::Vs1003, {'O', 'g', 'g', 'S', 0, 2, 0, 0}, "Ogg Vorbis"},
        {"an Ogg page holding no Vorbis header", TVs10xxChip::Vs1053,
            [] {
                std::vector<uint8_t> Page = {'O', 'g', 'g', 'S', 0, 2};
                Page.resize(26, 0);
                Page.insert(Page.end(), {1, 10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
                return Page;
            }(),
            "Ogg with no Vorbis headers"},
        // What the chip plays: sixteen chunks skipped, a longer format chunk.
        {"chunks before the sound", TVs10xxChip::Vs1053, ManyChunks, ""},
        {"a format chunk of 18 bytes", TVs10xxChip::Vs1003, Wav({Made("fmt ", 18, FormatBody(1, 2)), Made("data", 0)}),
            ""},
    };
    for (const TCase& Case : Cases) {
        Vs10xxBench B(Case.Chip);
        ASSERT_TRUE(B.Initialise()) << Case.Name;
        std::vector<uint8_t> Stream = Case.Start;
        for (int I = 0; I < 20; ++I) {
            const std::vector<uint8_t> More = Sound();
            Stream.insert(Stream.end(), More.begin(), More.end());
        }
        TWatchedSource Source(Stream, B.Chip);
        TUnattendedPlayerHost Host(B.Session);
        PlayStream(B.Session, Source, Host, Vs10xxWire(B.Session, Case.Chip), 2000);
        B.Bench.Advance(1000 * Ms);
        EXPECT_EQ(B.Chip.StreamNotDecoded(), Case.NotDecoded) << Case.Name;
        const bool Heard
            = std::any_of(B.Sound.Samples.begin(), B.Sound.Samples.end(), [](int16_t S) { return S != 0; });
        EXPECT_EQ(Heard, Case.NotDecoded.empty()) << Case.Name;
        EXPECT_EQ(B.Chip.StreamSoundNs() > 0, Case.NotDecoded.empty()) << Case.Name;
        // A PCM frame's worth and a FIFO burst at the most.
        EXPECT_LE(Source.Most, 4096u + 32u) << Case.Name;
        const std::string Log = B.LogText();
        const size_t Said = Log.find("nothing is heard");
        EXPECT_EQ(Said != std::string::npos, !Case.NotDecoded.empty()) << Case.Name << "\n" << Log;
        if (Said != std::string::npos)
            EXPECT_EQ(Log.find("nothing is heard", Said + 1), std::string::npos) << Case.Name << "\n" << Log;
    }
}

// Sixty-four chunks of a MiB before the sound pass through the reader with
// no more held than a chunk's header, and the sound after them plays.
TEST(WavDecoder, ChunksBeforeTheSoundStreamPastUnkept)
{
    TWavDecoder Wav;
    std::vector<uint8_t> Start = Riff();
    Chunk(Start, "fmt ", 16, FormatBody(1));
    Wav.Feed(Start.data(), Start.size());
    const std::vector<uint8_t> Filler(4096, 0x5A);
    size_t Most = 0;
    for (int I = 0; I < 64; ++I) {
        std::vector<uint8_t> Header;
        Chunk(Header, "junk", 1u << 20);
        Wav.Feed(Header.data(), Header.size());
        for (size_t Fed = 0; Fed < (1u << 20); Fed += Filler.size()) {
            Wav.Feed(Filler.data(), Filler.size());
            Most = std::max(Most, Wav.HeldBytes());
            ASSERT_FALSE(Wav.NextFrame());
        }
    }
    EXPECT_LE(Most, 16u);
    std::vector<uint8_t> Data;
    const std::vector<uint8_t> Samples = Sound();
    Chunk(Data, "data", uint32_t(Samples.size()), Samples);
    Wav.Feed(Data.data(), Data.size());
    const auto Frame = Wav.NextFrame();
    ASSERT_TRUE(Frame);
    EXPECT_EQ(Frame->Samples[0], int16_t(0xA000));
    EXPECT_EQ(Wav.Refusal(), "");
}

} // namespace
