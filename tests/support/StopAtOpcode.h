#pragma once

#include "sim/Lines.h"
#include "sim/Trace.h"

#include <csignal>
#include <cstdint>

// Asks the process to stop, as Ctrl+C would, once the Nth command of an
// opcode has gone out on the bench's lines (its opcode byte whole); for a
// test's child process, whose stop flag is its own.
class TStopAtOpcode final : public TTraceSink {
public:
    TStopAtOpcode(uint8_t Opcode, unsigned Nth)
        : Opcode(Opcode)
        , Nth(Nth)
    {
    }
    void Start(uint64_t, uint8_t NewLines) override { Lines = NewLines; }
    void Change(uint64_t, uint8_t NewLines) override
    {
        const bool Selected = !Line::Level(NewLines, Line::CE);
        if (Line::Level(Lines, Line::CE) && Selected)
            Bits = 0;
        if (Selected && !Line::Level(Lines, Line::SCL) && Line::Level(NewLines, Line::SCL) && Bits < 8) {
            Shift = static_cast<uint8_t>(Shift << 1 | Line::Level(NewLines, Line::SI));
            if (++Bits == 8 && Shift == Opcode && ++Seen == Nth)
                std::raise(SIGINT);
        }
        Lines = NewLines;
    }

private:
    uint8_t Opcode;
    unsigned Nth;
    unsigned Seen = 0;
    uint8_t Lines = 0xFF;
    uint8_t Shift = 0;
    unsigned Bits = 0;
};
