#pragma once

#include "chips/FlashParts.h"
#include "chips/FlashProtection.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TFlashBus;

// The status registers as read from the chip.
struct TStatusRegisters {
    uint8_t Sr1 = 0;
    uint8_t Sr2 = 0; // 0 on a part with one register
    std::vector<uint8_t> Blocks; // the block protection register, where the part has one

    bool operator==(const TStatusRegisters&) const = default;
};

// A status register the chip would not take: locked by SRP with WP# held
// low, or refused.
class TStatusLocked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TStatusRegisters ReadStatusRegisters(TFlashBus& Bus, const TFlashPart& Part);
// Writes the registers as the part takes them (write enable, or the SST's
// EWSR; SR2 with 01 and two bytes, or with 31), waits, and reads them back:
// TStatusLocked when the chip kept other values.
void WriteStatusRegisters(TFlashBus& Bus, const TFlashPart& Part, const TStatusRegisters& Wanted, uint32_t TimeoutMs);

// The protection bits of both registers cleared, the rest as they were.
TStatusRegisters Unprotected(const TFlashPart& Part, const TStatusRegisters& Registers);
// The registers with their protection bits saying Setting, the rest as they
// were.
TStatusRegisters Protecting(
    const TFlashPart& Part, const TStatusRegisters& Registers, const TProtectionSetting& Setting);
struct TFlashPlan;
// The protection the registers hold that stands in the plan's way, in
// words; "" when the plan changes nothing protected.
std::string ProtectionInTheWay(const TFlashPart& Part, const TStatusRegisters& Registers, const TFlashPlan& Plan);
// What the registers protect; for a part whose scheme is not decoded, the
// whole chip when any BP-like bit is set.
TAddressRange ProtectedBy(const TFlashPart& Part, const TStatusRegisters& Registers);

// What the registers protect, in words (the block protection register's
// too, where the part has one).
std::string ProtectionText(const TFlashPart& Part, const TStatusRegisters& Registers);
// The status registers bit by bit in words, a line each, and the protection.
std::vector<std::string> StatusLines(const TFlashPart& Part, const TStatusRegisters& Registers);
