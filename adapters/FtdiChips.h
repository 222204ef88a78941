#pragma once

#include <cstdint>
#include <cstring>

// The FTDI chips with an MPSSE, told apart by their release number
// (bcdDevice), which is what libftdi reads to know them too; the FT2232C/D
// shares its USB ID 0403:6010 with the FT2232H.
// - FT2232C/D: full speed, one MPSSE on channel A, 12 MHz MPSSE clock; it
//   knows none of the commands AN_108 lists for the H chips only (0x8A to
//   0x8F, 0x94 to 0x9E).
// - FT2232H, FT4232H: high speed, MPSSE on channels A and B only (FT4232H
//   datasheet: C and D are UART and bit-bang only).
// - FT232H: high speed, one channel.
struct TFtdiChip {
    uint16_t Release;
    const char* Name;
    bool HighSpeed;
    const char* MpsseChannels;
};

inline constexpr TFtdiChip FtdiChips[] = {
    {0x0500, "FT2232D", false, "A"},
    {0x0700, "FT2232H", true, "AB"},
    {0x0800, "FT4232H", true, "AB"},
    {0x0900, "FT232H", true, "A"},
};

// The chip with this release number; nullptr for an FTDI chip without MPSSE.
inline const TFtdiChip* FtdiChipOf(uint16_t Release)
{
    for (const TFtdiChip& Chip : FtdiChips)
        if (Chip.Release == Release)
            return &Chip;
    return nullptr;
}

inline bool HasMpsseOn(const TFtdiChip& Chip, char Channel)
{
    return Channel != 0 && std::strchr(Chip.MpsseChannels, Channel) != nullptr;
}
