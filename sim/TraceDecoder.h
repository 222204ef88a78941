#pragma once

#include "Trace.h"

#include <cstdint>
#include <vector>

// A byte seen on the wire, as a logic analyser labels it: inside a
// chip-enable frame (SI, with D/C at its eighth bit, and what SO answered) or
// a BSYNC-marked stream byte outside one.
struct TWireByte {
    enum class TKind { Frame, Stream };
    uint64_t StartNs; // rising clock edge of the first bit
    uint64_t EndNs; // rising clock edge of the last bit
    TKind Kind;
    uint8_t Out; // SI, MSB first
    uint8_t In; // SO, MSB first (frames only)
    bool DC;
};

// The bytes whose last bit falls between FromNs and ToNs. Decoding starts at
// the chip-enable edge before FromNs, looking back at most LookBack changes.
std::vector<TWireByte> DecodeWire(const TTrace& Trace, uint64_t FromNs, uint64_t ToNs, size_t LookBack = 1u << 16);
