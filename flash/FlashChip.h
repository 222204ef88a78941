#pragma once

#include "chips/FlashParts.h"
#include "chips/Sfdp.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TFlashBus;

// The chip on the bus as the programmer knows it: the part it goes by, how
// it was known, and whether it may be changed.
struct TFlashChip {
    std::array<uint8_t, 3> Id{};
    TFlashPart Part;
    // Every part in the table that answers the ID ("W25Q64FV", "W25Q64JV").
    std::vector<std::string> Candidates;
    std::optional<TSfdp> Sfdp;
    bool FromSfdp = false; // in no table: its SFDP alone describes it
    // Parts that behave differently answer the ID and nothing told them
    // apart: it may be read, never changed, until --flash-chip names one.
    bool Ambiguous = false;
    // Where the table and the chip's own SFDP disagree on its size or
    // erases, what is used (what both say) in words, and where its SFDP is
    // known to misstate its size, the size used and why; "" where they agree.
    std::string Disagreement;
    // Why no erase can be used: the table and the SFDP agree on none.
    std::string NoCommonErase;

    // "Winbond W25Q80DV", "Winbond W25Q64FV or W25Q64JV", "a part known by
    // its SFDP".
    std::string Name() const;
    // "the table", "the table and its SFDP", "its SFDP".
    std::string KnownBy() const;
    // Why it may not be changed ("" when it may), and what of that is the
    // chip's own: "the ID ... is answered by the A and the B, which behave
    // differently, and nothing tells them apart".
    std::string RefusesChange() const;
    // "the Winbond W25Q128FW is a 1.8 V part (1.65-1.95 V)".
    std::string VoltageText() const;
    std::string Ambiguity() const;
};

// No chip answered: an ID of all ones or all zeros.
class TNoFlashChip : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A chip that can be neither looked up nor described: nothing is risked.
class TUnknownFlashChip : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the ID and the SFDP and decides which part the chip is. Chosen
// (--flash-chip, "" when not given) picks among the parts that answer the ID,
// and must be one of them.
TFlashChip IdentifyFlashChip(TFlashBus& Bus, const std::string& Chosen);
