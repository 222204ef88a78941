#include "decoder/MpegAudio.h"
#include "support/MemorySource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

std::vector<uint8_t> Fixture(const std::string& Name)
{
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/" + Name, std::ios::binary);
    EXPECT_TRUE(In.good()) << Name;
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Join(std::vector<uint8_t> Front, const std::vector<uint8_t>& Back)
{
    Front.insert(Front.end(), Back.begin(), Back.end());
    return Front;
}

// An ID3v2 tag of Size bytes behind its header; its body is full of bytes
// that look like frame syncs.
std::vector<uint8_t> Id3Tag(uint32_t Size)
{
    std::vector<uint8_t> Tag = {'I', 'D', '3', 4, 0, 0, uint8_t(Size >> 21 & 0x7F), uint8_t(Size >> 14 & 0x7F),
        uint8_t(Size >> 7 & 0x7F), uint8_t(Size & 0x7F)};
    for (uint32_t I = 0; I < Size; ++I)
        Tag.push_back(I % 3 == 0 ? 0xFF : 0xFB);
    return Tag;
}

std::vector<uint8_t> Random(size_t Count)
{
    std::mt19937 Generator(11);
    std::vector<uint8_t> Bytes(Count);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(Generator());
    return Bytes;
}

std::vector<uint8_t> Head(const std::vector<uint8_t>& Bytes, size_t Count)
{
    return {Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(Count, Bytes.size()))};
}

TEST(MpegAudio, FoundInMp3sAndBehindTagsButNotInOtherFiles)
{
    const auto Tone = Fixture("tone-44100-stereo-128k.mp3");
    const auto Frame = Head(Tone, 417); // one 128 kbit/s frame at 44.1 kHz
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool WholeStream;
        TMpegSearch Expected;
    } Cases[] = {
        {"128k stereo", Tone, true, TMpegSearch::Found},
        {"8k mono", Fixture("tone-8000-mono-8k.mp3"), true, TMpegSearch::Found},
        {"22050 mono", Fixture("tone-22050-mono-64k.mp3"), true, TMpegSearch::Found},
        {"320k, its start only", Head(Fixture("tone-44100-stereo-320k.mp3"), 4000), false, TMpegSearch::Found},
        {"behind a tag of sync-like bytes", Join(Id3Tag(3000), Tone), true, TMpegSearch::Found},
        {"behind a tag not yet read", Head(Join(Id3Tag(100000), Tone), 50000), false, TMpegSearch::NeedMore},
        {"behind a tag too large to read ahead", Join(Id3Tag(20u << 20), Tone), false, TMpegSearch::Absent},
        {"a lone frame that ends the stream", Frame, true, TMpegSearch::Found},
        {"a lone frame, more to come", Frame, false, TMpegSearch::NeedMore},
        {"a picture", Fixture("converter-pattern.bmp"), true, TMpegSearch::Absent},
        {"a command set", Fixture("one-command.cms"), true, TMpegSearch::Absent},
        {"noise", Random(100000), false, TMpegSearch::Absent},
        {"silence", std::vector<uint8_t>(100000, 0), false, TMpegSearch::Absent},
        {"nothing", {}, true, TMpegSearch::Absent},
        {"nothing yet", {}, false, TMpegSearch::NeedMore},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(FindMpegAudio(Case.Bytes, Case.WholeStream), Case.Expected);
    }
}

// What was read ahead to look is played too: the player gets every byte.
TEST(MpegAudio, TheProbedStreamGivesEveryByteInOrder)
{
    const auto File = Join(Id3Tag(5000), Fixture("tone-44100-stereo-128k.mp3"));
    TMemorySource Stream(File, 777);
    TMpegProbedSource Probed(Stream);
    ASSERT_TRUE(Probed.FindAudio({}));
    std::vector<uint8_t> Played;
    uint8_t Buffer[8192];
    while (!Probed.AtEnd()) {
        const int64_t Count = Probed.Read(Buffer, sizeof Buffer);
        Played.insert(Played.end(), Buffer, Buffer + Count);
    }
    EXPECT_EQ(Played, File);
}

TEST(MpegAudio, AStopEndsTheLook)
{
    TMemorySource Stream(std::vector<uint8_t>(100000, 0), 777);
    TMpegProbedSource Probed(Stream);
    int Looks = 0;
    EXPECT_FALSE(Probed.FindAudio([&Looks] { return ++Looks > 2; }));
    EXPECT_EQ(Looks, 3);
}

} // namespace
