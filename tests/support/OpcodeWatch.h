#pragma once

#include "sim/Lines.h"
#include "sim/Trace.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The first byte of every chip-enable frame, as a logic analyser's SPI
// decoder shows it: the opcodes a flash chip was sent, in order. Fed the
// output lines before and after each change (a TModelTap's watcher), or
// attached to the bench as a trace sink.
class TOpcodeWatch final : public TTraceSink {
public:
    void Start(uint64_t, uint8_t Lines) override { Last = Lines; }
    void Change(uint64_t, uint8_t Lines) override
    {
        Changed(Last, Lines);
        Last = Lines;
    }
    // Calls Seen once the Nth command of Opcode has gone out, on the thread
    // that drives the bench: it must be safe there (an atomic flag set, a
    // signal raised).
    void When(uint8_t Opcode, unsigned Nth, std::function<void()> Seen)
    {
        Awaited = Opcode;
        AwaitedNth = Nth;
        OnSeen = std::move(Seen);
    }

    void Changed(uint8_t Before, uint8_t After)
    {
        const bool Selected = !Line::Level(After, Line::CE);
        if (Line::Level(Before, Line::CE) && Selected) {
            Bits = 0;
            Collecting = true;
        }
        const bool ClockRose = !Line::Level(Before, Line::SCL) && Line::Level(After, Line::SCL);
        if (!Selected || !Collecting || !ClockRose)
            return;
        Shift = static_cast<uint8_t>(Shift << 1 | (Line::Level(After, Line::SI) ? 1 : 0));
        if (++Bits == 8) {
            Opcodes.push_back(Shift);
            Collecting = false;
            if (OnSeen && Shift == Awaited && ++SeenCount == AwaitedNth)
                OnSeen();
        }
    }
    size_t Count(uint8_t Opcode) const { return size_t(std::count(Opcodes.begin(), Opcodes.end(), Opcode)); }

    std::vector<uint8_t> Opcodes;

private:
    uint8_t Last = 0xFF;
    uint8_t Awaited = 0;
    unsigned AwaitedNth = 0;
    unsigned SeenCount = 0;
    std::function<void()> OnSeen;
    uint8_t Shift = 0;
    unsigned Bits = 0;
    bool Collecting = false;
};
