#pragma once

#include "chips/FlashParts.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// What the blocks a write will erase held before it, kept in a file that is
// written and synced before the chip changes, so a write cut short (a clip
// slipping, a cable pulled) loses nothing: "korvane-cli flash restore FILE"
// puts them back. The file names the chip (its ID and size) and carries a
// CRC-32 of its whole, so a damaged one is refused.

struct TRecoveredBlock {
    uint32_t Address = 0;
    std::vector<uint8_t> Bytes;
};

struct TFlashRecovery {
    std::array<uint8_t, 3> Id{};
    uint32_t ChipSize = 0;
    std::vector<TRecoveredBlock> Blocks;
};

// A recovery file that cannot be read back as one.
class TRecoveryDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> RecoveryBytes(const TFlashRecovery& Recovery);
// Raises TRecoveryDamaged naming what is wrong, also for what no write keeps:
// an empty block, one that is no aligned power of two, blocks out of address
// order or overlapping.
TFlashRecovery ParseRecovery(const std::vector<uint8_t>& Bytes);
// Why a write to Part could not have kept these blocks (a size none of its
// erases takes); "" where it could.
std::string RecoveryMisfit(const TFlashPart& Part, const TFlashRecovery& Recovery);
