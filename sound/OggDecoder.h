#pragma once

#include "SoundFrame.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// An Ogg Vorbis stream decoded as a chip decodes it: packet by packet as
// they arrive, without waiting for a page to be whole. The Ogg framing is
// read here (the pages' headers and lacing); libvorbis decodes the packets,
// trimming the first and last as their pages' granule positions say, as
// libvorbisfile does.
class TOggDecoder {
public:
    TOggDecoder();
    ~TOggDecoder();
    TOggDecoder(const TOggDecoder&) = delete;
    TOggDecoder& operator=(const TOggDecoder&) = delete;

    void Restart();
    void Feed(const uint8_t* Bytes, size_t Count);
    std::optional<TSoundFrame> NextFrame();
    // The stream is no Vorbis stream, or a packet is larger than any.
    bool Refused() const { return Failed; }
    // Stream bytes taken that no packet decoded has used yet.
    size_t HeldBytes() const;
    // The stream's nominal bit rate, 0 when it gives none.
    long NominalBitRate() const;

private:
    struct TPacket {
        std::vector<uint8_t> Bytes;
        int64_t Granule;
        bool First;
        bool Last;
    };
    struct TVorbis;
    void PageHeaderRead();
    void PacketDone(bool LastOnPage);
    bool Decode(TPacket& Packet);

    std::unique_ptr<TVorbis> Codec;
    bool Failed = false;
    unsigned HeadersRead = 0;
    int64_t PacketNumber = 0;
    size_t BeforeHeaders = 0;
    // The page being read: its header, then its segments.
    std::array<uint8_t, 27 + 255> Header{};
    size_t HeaderHave = 0;
    bool InBody = false;
    size_t Segment = 0;
    size_t SegmentLeft = 0;
    size_t LastEnding = 0; // the page's last segment that ends a packet
    std::vector<uint8_t> Packet;
    bool PacketFirst = false;
    std::deque<TPacket> Ready;
    size_t ReadyBytes = 0;
    std::vector<int16_t> Pcm;
};
