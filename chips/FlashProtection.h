#pragma once

#include "FlashParts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a part's status registers protect from program and erase, as its
// datasheet's block protection table says; the chip's model and the
// programmer read them the same way.

struct TAddressRange {
    uint32_t Start = 0;
    uint32_t Length = 0; // 0: nothing

    uint64_t End() const { return uint64_t(Start) + Length; }
    bool Contains(uint32_t Address) const { return Address >= Start && Address < End(); }
    bool Overlaps(uint64_t From, uint64_t To) const { return Length != 0 && From < End() && To > Start; }
    bool operator==(const TAddressRange&) const = default;
};

// The protected range; nullopt where the part's scheme is not decoded.
std::optional<TAddressRange> ProtectedRange(const TFlashPart& Part, uint8_t Sr1, uint8_t Sr2);

// A range the part's bits can express, with the protection bits that say it
// (SR1's BP, TB and SEC; SR2's CMP), every other bit zero.
struct TProtectionSetting {
    TAddressRange Range;
    uint8_t Sr1 = 0;
    uint8_t Sr2 = 0;
};
// Every range the part can express, each once (the plainest bits for it),
// from none to all; empty where the scheme is not decoded.
std::vector<TProtectionSetting> ProtectionSettings(const TFlashPart& Part);
// The bits of SR1 and SR2 that hold protection.
uint8_t ProtectionBitsSr1(const TFlashPart& Part);
uint8_t ProtectionBitsSr2(const TFlashPart& Part);

// "BP2..BP0 = 111: all 1 MiB protected", "BP2..BP0 = 001, TB = 0:
// 0x0F0000..0x0FFFFF (64 KiB) protected", "BP2..BP0 = 000: none protected".
std::string ProtectionText(const TFlashPart& Part, uint8_t Sr1, uint8_t Sr2);
// "0x0F0000..0x0FFFFF (64 KiB)", "all 1 MiB", "none".
std::string RangeText(const TFlashPart& Part, const TAddressRange& Range);
// "64 KiB", "1 MiB", "300 bytes".
std::string SizeText(uint64_t Bytes);
