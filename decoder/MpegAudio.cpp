#include "MpegAudio.h"

#include <algorithm>
#include <optional>

namespace {

// How far behind the tag a frame is looked for, and the largest tag read
// ahead to look behind it (cover pictures make tags large).
constexpr size_t SearchSpan = 64 * 1024;
constexpr size_t MostTagBytes = 16 * 1024 * 1024;
constexpr size_t HeaderBytes = 4;
constexpr size_t Id3HeaderBytes = 10;

struct TFrame {
    unsigned Version; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    unsigned Layer; // 3 layer I, 2 layer II, 1 layer III
    unsigned SampleRate;
    size_t Length;
};

// kbit/s by bitrate index 1..14: MPEG-1 layers I, II, III; MPEG-2 and 2.5
// layer I, then layers II and III.
constexpr unsigned Bitrates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr unsigned SampleRates[3] = {44100, 48000, 32000};

std::optional<TFrame> FrameAt(const uint8_t* H)
{
    if (H[0] != 0xFF || (H[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned Version = (H[1] >> 3) & 3;
    const unsigned Layer = (H[1] >> 1) & 3;
    const unsigned BitrateIndex = H[2] >> 4;
    const unsigned RateIndex = (H[2] >> 2) & 3;
    const unsigned Padding = (H[2] >> 1) & 1;
    if (Version == 1 || Layer == 0 || BitrateIndex == 0 || BitrateIndex == 15 || RateIndex == 3 || (H[3] & 3) == 2)
        return std::nullopt;
    const unsigned Table = Version == 3 ? 3 - Layer : (Layer == 3 ? 3 : 4);
    const unsigned Bitrate = Bitrates[Table][BitrateIndex - 1] * 1000;
    const unsigned SampleRate = SampleRates[RateIndex] >> (Version == 3 ? 0 : Version == 2 ? 1 : 2);
    size_t Length;
    if (Layer == 3)
        Length = (12 * Bitrate / SampleRate + Padding) * 4;
    else if (Layer == 1 && Version != 3)
        Length = 72 * Bitrate / SampleRate + Padding;
    else
        Length = 144 * Bitrate / SampleRate + Padding;
    return TFrame{Version, Layer, SampleRate, Length};
}

// Where the audio may begin: after an ID3v2 tag (its size is stored seven
// bits a byte), or at the start.
size_t AfterTag(std::span<const uint8_t> Head)
{
    if (Head.size() < Id3HeaderBytes || Head[0] != 'I' || Head[1] != 'D' || Head[2] != '3')
        return 0;
    size_t Size = 0;
    for (size_t I = 6; I < 10; ++I)
        Size = Size << 7 | (Head[I] & 0x7F);
    const bool Footer = Head[5] & 0x10;
    return Id3HeaderBytes + Size + (Footer ? Id3HeaderBytes : 0);
}

} // namespace

TMpegSearch FindMpegAudio(std::span<const uint8_t> Head, bool WholeStream)
{
    const TMpegSearch Undecided = WholeStream ? TMpegSearch::Absent : TMpegSearch::NeedMore;
    if (Head.size() < Id3HeaderBytes && !WholeStream)
        return TMpegSearch::NeedMore;
    const size_t Start = AfterTag(Head);
    if (Start > MostTagBytes)
        return TMpegSearch::Absent;
    const size_t End = std::min(Head.size(), Start + SearchSpan);
    for (size_t At = Start; At + HeaderBytes <= End; ++At) {
        const auto Frame = FrameAt(&Head[At]);
        if (!Frame)
            continue;
        const size_t Next = At + Frame->Length;
        if (Next + HeaderBytes > Head.size()) {
            if (WholeStream && Next >= Head.size())
                return TMpegSearch::Found;
            if (!WholeStream)
                return TMpegSearch::NeedMore;
            continue;
        }
        const auto Following = FrameAt(&Head[Next]);
        if (Following && Following->Version == Frame->Version && Following->Layer == Frame->Layer
            && Following->SampleRate == Frame->SampleRate)
            return TMpegSearch::Found;
    }
    return Head.size() >= Start + SearchSpan ? TMpegSearch::Absent : Undecided;
}

TMpegProbedSource::TMpegProbedSource(TStreamSource& Stream, TAudioSearch Search)
    : Stream(Stream)
    , Search(std::move(Search))
{
}

bool TMpegProbedSource::FindAudio(const std::function<bool()>& Stop)
{
    uint8_t Buffer[8192];
    for (;;) {
        const bool Whole = Stream.AtEnd();
        const TMpegSearch Found = Search(Head, Whole);
        if (Found != TMpegSearch::NeedMore)
            return Found == TMpegSearch::Found;
        if (Stop && Stop())
            return false;
        const int64_t Count = Stream.Read(Buffer, sizeof Buffer);
        if (Count > 0)
            Head.insert(Head.end(), Buffer, Buffer + Count);
    }
}

int64_t TMpegProbedSource::Read(uint8_t* Buffer, int64_t Max)
{
    if (HeadRead < Head.size()) {
        const auto Count = static_cast<size_t>(std::min<int64_t>(Max, static_cast<int64_t>(Head.size() - HeadRead)));
        std::copy_n(Head.begin() + static_cast<std::ptrdiff_t>(HeadRead), Count, Buffer);
        HeadRead += Count;
        Given += static_cast<int64_t>(Count);
        return static_cast<int64_t>(Count);
    }
    const int64_t Count = Stream.Read(Buffer, Max);
    Given += std::max<int64_t>(Count, 0);
    return Count;
}

bool TMpegProbedSource::AtEnd()
{
    return HeadRead >= Head.size() && Stream.AtEnd();
}
