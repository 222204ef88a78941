#pragma once

#include "Player.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Whether the first bytes of a stream hold MPEG audio: behind an ID3v2 tag if
// there is one, a frame header that a second one follows at the frame's
// length (or whose frame ends the stream), within 64 KiB.
enum class TMpegSearch { Found, Absent, NeedMore };
TMpegSearch FindMpegAudio(std::span<const uint8_t> Head, bool WholeStream);

using TAudioSearch = std::function<TMpegSearch(std::span<const uint8_t>, bool)>;

// A stream whose first bytes are read ahead to find audio in them (MPEG
// unless told otherwise); the player then gets the stream whole, those bytes
// first.
class TMpegProbedSource final : public TStreamSource {
public:
    explicit TMpegProbedSource(TStreamSource& Stream, TAudioSearch Search = FindMpegAudio);

    // Reads ahead until the search decides: true when MPEG audio was found,
    // false when the stream holds none or Stop asked to give up first.
    bool FindAudio(const std::function<bool()>& Stop);

    int64_t Read(uint8_t* Buffer, int64_t Max) override;
    bool AtEnd() override;
    // The bytes handed to the player so far (not those read ahead).
    int64_t BytesGiven() const { return Given; }

private:
    TStreamSource& Stream;
    TAudioSearch Search;
    std::vector<uint8_t> Head;
    size_t HeadRead = 0;
    int64_t Given = 0;
};
