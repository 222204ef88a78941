#pragma once

#include "sim/Trace.h"

#include <cstdint>
#include <vector>

// The states the five output lines went through, in order, as a trace holds
// them: what a run put on the wire, whatever its timing.
inline std::vector<uint8_t> OutputStates(const TTrace& Trace)
{
    constexpr uint8_t Outputs = 0x1F;
    std::vector<uint8_t> States = {static_cast<uint8_t>(Trace.BaseLines() & Outputs)};
    for (size_t I = 0; I < Trace.Size(); ++I) {
        const auto State = static_cast<uint8_t>(Trace.At(I).Lines & Outputs);
        if (State != States.back())
            States.push_back(State);
    }
    return States;
}

// The bytes sent (SI at each rising clock, MSB first) in each chip-enable
// frame, in order: what a logic analyser's SPI decoder shows.
inline std::vector<std::vector<uint8_t>> FramesSent(const TTrace& Trace)
{
    constexpr unsigned Scl = 0, Si = 1, Ce = 3;
    std::vector<std::vector<uint8_t>> Frames;
    uint8_t Before = Trace.BaseLines();
    unsigned Bits = 0;
    uint8_t Byte = 0;
    for (size_t I = 0; I < Trace.Size(); ++I) {
        const uint8_t Now = Trace.At(I).Lines;
        const bool InFrame = !((Now >> Ce) & 1);
        if (((Before >> Ce) & 1) && InFrame) {
            Frames.emplace_back();
            Bits = 0;
        }
        if (InFrame && !Frames.empty() && !((Before >> Scl) & 1) && ((Now >> Scl) & 1)) {
            Byte = static_cast<uint8_t>(Byte << 1 | ((Now >> Si) & 1));
            if (++Bits % 8 == 0)
                Frames.back().push_back(Byte);
        }
        Before = Now;
    }
    return Frames;
}
