#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Count bytes of noise, the same for the same seed.
inline std::vector<uint8_t> RandomData(size_t Count, unsigned Seed)
{
    std::vector<uint8_t> Bytes(Count);
    std::mt19937 Generator(Seed);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(Generator());
    return Bytes;
}
