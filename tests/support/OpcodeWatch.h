#pragma once

#include "sim/Lines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The first byte of every chip-enable frame, as a logic analyser's SPI
// decoder shows it: the opcodes a flash chip was sent, in order. Fed the
// output lines before and after each change (a TModelTap's watcher).
class TOpcodeWatch {
public:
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
        }
    }
    size_t Count(uint8_t Opcode) const { return size_t(std::count(Opcodes.begin(), Opcodes.end(), Opcode)); }

    std::vector<uint8_t> Opcodes;

private:
    uint8_t Shift = 0;
    unsigned Bits = 0;
    bool Collecting = false;
};
