#include "OggPacer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t NsPerSecond = 1'000'000'000;
constexpr size_t FixedHeader = 27; // before the segment table (RFC 3533, 6)
constexpr uint8_t Capture[4] = {'O', 'g', 'g', 'S'};

uint32_t Little32(const uint8_t* Bytes)
{
    return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}
} // namespace

void TOggPacer::Advance(uint64_t TimeNs, bool Starving)
{
    if (Playing && !Starving && TimeNs > LastNs)
        PlayheadNs += TimeNs - LastNs;
    // Starved, the sound waits where the bytes ran out.
    if (Playing && Starving && Stage == TStage::Body && PageSpanNs() > 0)
        PlayheadNs = std::min(PlayheadNs, FromNs + BodyTaken * PageSpanNs() / BodyLength);
    LastNs = TimeNs;
}

uint64_t TOggPacer::Allowed() const
{
    switch (Stage) {
    case TStage::Search:
        return UINT64_MAX;
    case TStage::Header:
        return (HeaderHave < FixedHeader ? FixedHeader : FixedHeader + Header[26]) - HeaderHave;
    case TStage::Body:
        break;
    }
    if (Rate == 0 || PageSpanNs() == 0)
        return BodyLength - BodyTaken;
    const uint64_t Into = std::clamp(PlayheadNs, FromNs, ToNs) - FromNs;
    const auto Due = static_cast<uint64_t>(static_cast<unsigned __int128>(BodyLength) * Into / PageSpanNs());
    return Due > BodyTaken ? Due - BodyTaken : 0;
}

uint64_t TOggPacer::NextAllowedNs() const
{
    if (Stage != TStage::Body || Rate == 0 || PageSpanNs() == 0 || !Playing || Allowed() > 0)
        return UINT64_MAX;
    const uint64_t NextAt = FromNs + (BodyTaken + 1) * PageSpanNs() / BodyLength;
    return LastNs + (NextAt > PlayheadNs ? NextAt - PlayheadNs : 1);
}

uint64_t TOggPacer::GranuleNs(int64_t Granule) const
{
    // Paced as no slower than the chips' lowest rate, 8 kHz, whatever a
    // header says.
    const unsigned PacedRate = std::max(Rate, 8000u);
    return BaseNs
        + (Rate ? static_cast<uint64_t>(static_cast<unsigned __int128>(Granule) * NsPerSecond / PacedRate) : 0);
}

void TOggPacer::Took(const uint8_t* Bytes, size_t Count)
{
    for (size_t I = 0; I < Count;) {
        if (Stage == TStage::Body) {
            const auto Part = static_cast<size_t>(std::min<uint64_t>(BodyLength - BodyTaken, Count - I));
            for (size_t K = 0; FirstPage && K < Part && BodyTaken + K < Identification.size(); ++K)
                Identification[BodyTaken + K] = Bytes[I + K];
            BodyTaken += Part;
            I += Part;
            if (FirstPage && BodyTaken >= Identification.size()) {
                FirstPage = false;
                // "\x01vorbis", the version, the channels, the rate, the
                // highest, nominal and lowest bit rate, the two block sizes'
                // exponents (Vorbis I, 4.2.2).
                if (std::memcmp(Identification.data(), "\x01vorbis", 7) == 0) {
                    ChannelCount = Identification[11];
                    Rate = Little32(&Identification[12]);
                    const uint32_t Nominal = Little32(&Identification[20]);
                    BitRate = Nominal > INT32_MAX ? 0 : Nominal;
                    const unsigned Larger = Identification[28] >> 4;
                    LongestPacket = Larger >= 6 && Larger <= 13 ? int64_t(1) << (Larger - 1) : 4096;
                }
            }
            if (BodyTaken == BodyLength) {
                FirstPage = false;
                Stage = TStage::Header;
                HeaderHave = 0;
            }
            continue;
        }
        const uint8_t Byte = Bytes[I++];
        // Bytes that are no page (a player's fill) pass at once.
        if (HeaderHave < sizeof Capture && Byte != Capture[HeaderHave]) {
            Stage = TStage::Search;
            HeaderHave = Byte == Capture[0] ? 1 : 0;
            continue;
        }
        Stage = TStage::Header;
        Header[HeaderHave++] = Byte;
        if (HeaderHave >= FixedHeader && HeaderHave == FixedHeader + Header[26])
            HeaderRead();
    }
}

void TOggPacer::HeaderRead()
{
    int64_t Granule = 0;
    for (int At = 13; At >= 6; --At)
        Granule = static_cast<int64_t>(static_cast<uint64_t>(Granule) << 8 | Header[At]);
    BodyLength = 0;
    int64_t Packets = 0;
    for (size_t Segment = 0; Segment < Header[26]; ++Segment) {
        BodyLength += Header[FixedHeader + Segment];
        Packets += Header[FixedHeader + Segment] < 255;
    }
    BodyTaken = 0;
    // A new stream of a chain starts its granule positions afresh.
    if (Header[5] & 0x02) {
        BaseNs = std::max(BaseNs, ToNs);
        LastGranule = 0;
        Rate = ChannelCount = BitRate = 0;
        LongestPacket = 4096;
        FirstPage = true;
    }
    // A page on which no packet ends (granule -1) carries no time, and no
    // page more than its packets can (half the larger block each, as the
    // blocks overlap): a lying granule position holds nothing back.
    const int64_t Until
        = Granule < 0 ? LastGranule : std::clamp(Granule, LastGranule, LastGranule + Packets * LongestPacket);
    FromNs = GranuleNs(LastGranule);
    ToNs = GranuleNs(Until);
    LastGranule = Until;
    if (PageSpanNs() > 0 && !Playing) {
        Playing = true;
        PlayheadNs = FromNs;
    }
    Stage = BodyLength ? TStage::Body : TStage::Header;
    HeaderHave = 0;
}
