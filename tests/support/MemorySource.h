#pragma once

#include "decoder/Player.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// A stream of bytes held in memory, handed out at most MostPerRead at a time.
class TMemorySource final : public TStreamSource {
public:
    explicit TMemorySource(std::vector<uint8_t> Bytes, int64_t MostPerRead = std::numeric_limits<int64_t>::max())
        : Bytes(std::move(Bytes))
        , MostPerRead(MostPerRead)
    {
    }
    int64_t Read(uint8_t* Buffer, int64_t Max) override
    {
        const int64_t Count = std::min<int64_t>({Max, MostPerRead, int64_t(Bytes.size()) - At});
        std::copy_n(Bytes.begin() + At, Count, Buffer);
        At += Count;
        return Count;
    }
    bool AtEnd() override { return At >= int64_t(Bytes.size()); }

private:
    std::vector<uint8_t> Bytes;
    int64_t MostPerRead;
    int64_t At = 0;
};
