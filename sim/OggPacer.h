#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How fast a chip that decodes an Ogg stream packet by packet takes its
// bytes: a page's header at once, its body spread over the sound it carries
// (from the granule position of the page before to its own), bytes that are
// no page at once. The bench's decoder needs whole pages, which may be
// larger than the FIFO; paced so, the FIFO and DREQ follow the stream's own
// rate all the same. The sound's place (the playhead) runs with bench time
// once the first page with sound begins and stops while the bytes it needs
// have not come.
class TOggPacer {
public:
    void Restart() { *this = TOggPacer(); }
    // Bench time passed; Starving: the bytes allowed had all been taken.
    void Advance(uint64_t TimeNs, bool Starving);
    // How many further bytes the chip has taken in by now.
    uint64_t Allowed() const;
    void Took(const uint8_t* Bytes, size_t Count);
    // When the next byte may be taken; UINT64_MAX while it may be now or the
    // time is not known.
    uint64_t NextAllowedNs() const;
    // From the stream's identification header once it is in, else 0.
    unsigned SampleRate() const { return Rate; }
    unsigned Channels() const { return ChannelCount; }
    uint32_t NominalBitRate() const { return BitRate; }

private:
    enum class TStage { Search, Header, Body };
    uint64_t PageSpanNs() const { return ToNs > FromNs ? ToNs - FromNs : 0; }
    void HeaderRead();
    uint64_t GranuleNs(int64_t Granule) const;

    unsigned Rate = 0;
    unsigned ChannelCount = 0;
    uint32_t BitRate = 0;
    TStage Stage = TStage::Search;
    std::array<uint8_t, 27 + 255> Header{};
    size_t HeaderHave = 0;
    int64_t LastGranule = 0;
    uint64_t BodyLength = 0;
    uint64_t BodyTaken = 0;
    // A first page's body: the identification header with the rate.
    bool FirstPage = false;
    std::array<uint8_t, 29> Identification{};
    int64_t LongestPacket = 4096; // samples: half the larger block
    // Where a chained stream's granule positions start on the playhead.
    uint64_t BaseNs = 0;
    // The body's sound on the playhead.
    uint64_t FromNs = 0;
    uint64_t ToNs = 0;
    bool Playing = false;
    uint64_t PlayheadNs = 0;
    uint64_t LastNs = 0;
};
