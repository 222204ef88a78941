#pragma once

#include "FlashParts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The Serial Flash Discoverable Parameters (JESD216, A and B) as a chip
// answers them to opcode 5A: a header, parameter headers, and the Basic Flash
// Parameter Table the programmer needs. Read defensively: every pointer and
// length is checked against what the standard allows before anything is
// read, and a table that says nothing usable is no table.

enum class TSfdpAddressBytes : uint8_t { ThreeOnly, ThreeOrFour, FourOnly };

struct TSfdp {
    uint8_t Minor = 0; // the table's revision: 0 JESD216, 5 A, 6 B
    unsigned Dwords = 0; // of the Basic Flash Parameter Table
    uint64_t Size = 0; // bytes
    std::vector<TEraseType> Erases; // smallest first; times where the table gives them
    uint8_t Erase4kOpcode = 0; // 0: no 4 KiB erase
    TSfdpAddressBytes AddressBytes = TSfdpAddressBytes::ThreeOnly;
    uint32_t PageSize = 256; // DWORD 11, where the table has one
    uint32_t ProgramTypicalUs = 0; // 0: not given
    uint32_t ChipEraseTypicalMs = 0;
    uint8_t FourByteEntry = 0; // DWORD 16 bits 31..24, as the standard's bits
};

// DWORD 16's enter-4-byte bits.
inline constexpr uint8_t SfdpEnterB7 = 0x01;
inline constexpr uint8_t SfdpEnterWriteEnableB7 = 0x02;
inline constexpr uint8_t SfdpFourByteOpcodes = 0x20;

// Reads Count bytes of the SFDP space from Address; fewer bytes than asked
// for end the table there.
using TSfdpReader = std::function<std::vector<uint8_t>(uint32_t Address, uint32_t Count)>;

// The Basic Flash Parameter Table, or nullopt with Why set ("no SFDP
// signature", "the basic table points past ...").
std::optional<TSfdp> ReadSfdp(const TSfdpReader& Read, std::string& Why);

// The SFDP space a part answers, built from its facts (JESD216B, 16 DWORDs);
// empty for a part without SFDP.
std::vector<uint8_t> BuildSfdp(const TFlashPart& Part);

// A part as its SFDP alone describes it, under the given ID: usable for
// reading, erasing and programming; its protection not decoded.
TFlashPart PartFromSfdp(const std::array<uint8_t, 3>& Id, const TSfdp& Sfdp);
