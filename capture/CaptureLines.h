#pragma once

#include "VcdReader.h"

#include "sim/Lines.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One line named for a signal by the user: "CE=!CS", "SI=top.data[3]".
struct TLineChoice {
    unsigned Line = 0;
    std::string Signal;
    bool Inverted = false;
};

// Parses LINE=SIGNAL (LINE one of the seven, any case; '!' before the signal
// inverts it); nothing, with Error set, when the text is not one.
std::optional<TLineChoice> ParseLineChoice(const std::string& Text, std::string& Error);

// Where a line's level comes from in the capture: a signal, one bit of it,
// perhaps inverted.
struct TLineSource {
    size_t Signal = 0;
    int Position = 0; // of the bit, counted from the value's last character
    bool Inverted = false;
    std::string Label; // "top.spi.cs", "!top.ncs", "data[3]"
};

// The capture's signals for the seven lines: those the user chose, the rest
// by their common names (SCL, SCLK, SCK or CLK; SI, MOSI, SDI, DI, ...), any
// case, with or without a mark of active low (CS#, /CS, ~CS, nCS, CSn, CS_N),
// which inverts a line that is active high. A line in Required that no
// signal drives, a choice that names no signal, or a line that two signals
// answer to, is a TCaptureError at the end of the definitions.
class TCaptureLines {
public:
    TCaptureLines(const TVcdHeader& Header, const std::vector<TLineChoice>& Choices, uint8_t Required);

    const std::optional<TLineSource>& Source(unsigned Line) const { return Sources[Line]; }
    // The common names a line answers to: "SCL, SCLK, SCK or CLK".
    static std::string CommonNames(unsigned Line);

private:
    std::array<std::optional<TLineSource>, Line::Count> Sources;
};
