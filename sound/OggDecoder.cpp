#include "OggDecoder.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t FixedHeader = 27; // before the segment table (RFC 3533, 6)
constexpr uint8_t Capture[4] = {'O', 'g', 'g', 'S'};
// Vorbis's setup header, its largest packet, fits well within this.
constexpr size_t MostPacketBytes = 256 * 1024;
constexpr size_t MostFrames = 4096;
} // namespace

struct TOggDecoder::TVorbis {
    TVorbis()
    {
        vorbis_info_init(&Info);
        vorbis_comment_init(&Comment);
    }
    ~TVorbis()
    {
        if (Synthesis) {
            vorbis_block_clear(&Block);
            vorbis_dsp_clear(&Dsp);
        }
        vorbis_comment_clear(&Comment);
        vorbis_info_clear(&Info);
    }
    vorbis_info Info;
    vorbis_comment Comment;
    vorbis_dsp_state Dsp;
    vorbis_block Block;
    bool Synthesis = false;
};

TOggDecoder::TOggDecoder()
    : Codec(std::make_unique<TVorbis>())
{
}

TOggDecoder::~TOggDecoder() = default;

void TOggDecoder::Restart()
{
    Codec = std::make_unique<TVorbis>();
    Failed = false;
    HeadersRead = 0;
    BeforeHeaders = 0;
    PacketNumber = 0;
    HeaderHave = 0;
    InBody = false;
    Packet.clear();
    Ready.clear();
    ReadyBytes = 0;
}

size_t TOggDecoder::HeldBytes() const
{
    return ReadyBytes + Packet.size() + (InBody ? 0 : HeaderHave);
}

long TOggDecoder::NominalBitRate() const
{
    return HeadersRead > 0 ? std::max(Codec->Info.bitrate_nominal, 0L) : 0;
}

void TOggDecoder::Feed(const uint8_t* Bytes, size_t Count)
{
    // Headers of a real stream fit well within this; more without them is
    // no Vorbis stream.
    if (HeadersRead < 3 && (BeforeHeaders += Count) > MostPacketBytes)
        Failed = true;
    for (size_t I = 0; I < Count && !Failed;) {
        if (!InBody) {
            const uint8_t Byte = Bytes[I++];
            // Bytes that are no page (a player's fill) are looked past.
            if (HeaderHave < sizeof Capture && Byte != Capture[HeaderHave]) {
                HeaderHave = Byte == Capture[0] ? 1 : 0;
                continue;
            }
            Header[HeaderHave++] = Byte;
            if (HeaderHave >= FixedHeader && HeaderHave == FixedHeader + Header[26])
                PageHeaderRead();
            continue;
        }
        const size_t Part = std::min(SegmentLeft, Count - I);
        Packet.insert(Packet.end(), Bytes + I, Bytes + I + Part);
        I += Part;
        SegmentLeft -= Part;
        if (Packet.size() > MostPacketBytes) {
            Failed = true;
            return;
        }
        // Segments of no bytes end here too.
        while (InBody && SegmentLeft == 0) {
            const uint8_t Lacing = Header[FixedHeader + Segment];
            if (Lacing < 255)
                PacketDone(Segment == LastEnding);
            if (++Segment == Header[26]) {
                InBody = false;
                HeaderHave = 0;
            } else {
                SegmentLeft = Header[FixedHeader + Segment];
            }
        }
    }
}

void TOggDecoder::PageHeaderRead()
{
    const bool Continued = (Header[5] & 0x01) != 0;
    // A packet whose rest never came, or the rest of one never begun.
    if (!Continued)
        Packet.clear();
    // A new stream of a chain: its headers come again.
    if ((Header[5] & 0x02) && HeadersRead == 3) {
        Codec = std::make_unique<TVorbis>();
        HeadersRead = 0;
        PacketNumber = 0;
    }
    PacketFirst = (Header[5] & 0x02) != 0;
    const size_t Segments = Header[26];
    LastEnding = Segments;
    for (size_t At = 0; At < Segments; ++At)
        if (Header[FixedHeader + At] < 255)
            LastEnding = At;
    Segment = 0;
    HeaderHave = 0;
    InBody = Segments > 0;
    if (!InBody)
        return;
    SegmentLeft = Header[FixedHeader];
    while (InBody && SegmentLeft == 0) {
        PacketDone(Segment == LastEnding);
        if (++Segment == Segments)
            InBody = false;
        else
            SegmentLeft = Header[FixedHeader + Segment];
    }
}

void TOggDecoder::PacketDone(bool LastOnPage)
{
    // Only the last packet a page ends carries the page's granule position.
    int64_t Granule = -1;
    if (LastOnPage) {
        uint64_t Position = 0;
        for (int At = 13; At >= 6; --At)
            Position = Position << 8 | Header[At];
        Granule = static_cast<int64_t>(Position);
    }
    const bool Last = LastOnPage && (Header[5] & 0x04) != 0;
    ReadyBytes += Packet.size();
    Ready.push_back({std::move(Packet), Granule, PacketFirst, Last});
    Packet.clear();
    PacketFirst = false;
}

bool TOggDecoder::Decode(TPacket& Next)
{
    ogg_packet Op{};
    Op.packet = Next.Bytes.data();
    Op.bytes = static_cast<long>(Next.Bytes.size());
    Op.b_o_s = Next.First;
    Op.e_o_s = Next.Last;
    Op.granulepos = Next.Granule;
    // libvorbis counts samples (and trims the last) only along packets in
    // sequence.
    Op.packetno = PacketNumber++;
    if (HeadersRead < 3) {
        if (vorbis_synthesis_headerin(&Codec->Info, &Codec->Comment, &Op) != 0)
            return false;
        if (++HeadersRead == 3) {
            vorbis_synthesis_init(&Codec->Dsp, &Codec->Info);
            vorbis_block_init(&Codec->Dsp, &Codec->Block);
            Codec->Synthesis = true;
        }
        return true;
    }
    // A packet that does not decode is skipped, as libvorbisfile does.
    if (vorbis_synthesis(&Codec->Block, &Op) == 0)
        vorbis_synthesis_blockin(&Codec->Dsp, &Codec->Block);
    return true;
}

std::optional<TSoundFrame> TOggDecoder::NextFrame()
{
    while (!Failed) {
        if (Codec->Synthesis) {
            float** Channels = nullptr;
            const int Frames = vorbis_synthesis_pcmout(&Codec->Dsp, &Channels);
            if (Frames > 0) {
                const auto Count = std::min<size_t>(static_cast<size_t>(Frames), MostFrames);
                const auto Width = static_cast<unsigned>(Codec->Info.channels);
                Pcm.resize(Count * Width);
                // As libvorbisfile's ov_read makes 16-bit samples.
                for (size_t Frame = 0; Frame < Count; ++Frame)
                    for (unsigned Channel = 0; Channel < Width; ++Channel)
                        Pcm[Frame * Width + Channel] = static_cast<int16_t>(
                            std::clamp<long>(std::lrintf(Channels[Channel][Frame] * 32768.f), -32768, 32767));
                vorbis_synthesis_read(&Codec->Dsp, static_cast<int>(Count));
                return TSoundFrame{Pcm.data(), Count, Width, static_cast<unsigned>(Codec->Info.rate)};
            }
        }
        if (Ready.empty())
            return std::nullopt;
        TPacket Next = std::move(Ready.front());
        Ready.pop_front();
        ReadyBytes -= Next.Bytes.size();
        if (!Decode(Next))
            Failed = true;
    }
    return std::nullopt;
}
