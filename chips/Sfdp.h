#pragma once

#include "FlashParts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The Serial Flash Discoverable Parameters (JESD216 to JESD216F) as a chip
// answers them to opcode 5A: a header, parameter headers, the Basic Flash
// Parameter Table of the highest revision given, and where present the
// Sector Map (FF81) and the 4-byte address instruction table (FF84). Read
// defensively: every pointer and length is checked against the header and
// the standard before anything is read, and a table that says nothing
// usable is no table.

enum class TSfdpAddressBytes : uint8_t { ThreeOnly, ThreeOrFour, FourOnly };

// DWORD 15's quad enable requirement (bits 22:20), as the standard numbers it.
enum class TSfdpQuadEnable : uint8_t {
    None = 0,
    Sr2Bit1OneByteClears = 1, // SR2 bit 1; a one-byte 01 write clears SR2
    Sr1Bit6 = 2,
    Sr2Bit7 = 3, // written with 3E, read with 3F
    Sr2Bit1TwoBytes = 4, // a one-byte 01 write leaves SR2 alone
    Sr2Bit1Read35 = 5, // read with 35, written as 01's second byte
    Sr2Bit1Write31 = 6, // read with 35, written with 31
    Reserved = 7,
};

struct TSfdp {
    uint8_t Minor = 0; // of the basic table read: 0 JESD216, 5 A, 6 B, 7 C/D, 8 F
    unsigned Dwords = 0; // of the basic table, as far as read (at most 23)
    uint64_t Size = 0; // bytes
    std::vector<TEraseType> Erases; // smallest first; times where the table gives them
    // Where each of Erases works, from the Sector Map; empty: everywhere.
    std::vector<TEraseRegion> Regions;
    // Why a Sector Map given was not used ("its configuration is chosen by
    // commands"); Erases then holds only the types every region has.
    std::string MapNote;
    uint8_t Erase4kOpcode = 0; // 0: no 4 KiB erase
    TSfdpAddressBytes AddressBytes = TSfdpAddressBytes::ThreeOnly;
    uint32_t PageSize = 256; // DWORD 11, where the table has one
    uint32_t ProgramTypicalUs = 0; // 0: not given
    uint32_t ProgramMaxUs = 0;
    uint32_t ChipEraseTypicalMs = 0;
    uint32_t ChipEraseMaxMs = 0;
    bool HasFourByteEntry = false; // DWORD 16 is present
    uint8_t FourByteEntry = 0; // DWORD 16 bits 31..24, as the standard's bits
    bool Fast444 = false; // DWORD 5 bit 4: 4-4-4 fast read
    TSfdpQuadEnable QuadEnable = TSfdpQuadEnable::None; // DWORD 15, where present
    uint8_t StatusWrite = 0; // DWORD 16 bits 6..0
    // The 4-byte address instruction table: present, and which erase types
    // (bit 0 the smallest of Erases) have a 4-byte opcode.
    bool HasFourByteTable = false;
    bool FourByteReadAndProgram = false; // 13 and 12 both offered
    uint8_t FourByteErases = 0;
};

// DWORD 16's enter-4-byte bits.
inline constexpr uint8_t SfdpEnterB7 = 0x01;
inline constexpr uint8_t SfdpEnterWriteEnableB7 = 0x02;
inline constexpr uint8_t SfdpFourByteOpcodes = 0x20;
inline constexpr uint8_t SfdpAlwaysFourByte = 0x40;

// The most ReadSfdp asks of a chip: the header, 256 parameter headers, the
// basic table's 16 DWORDs, a Sector Map's 256 and the 4-byte table's 2.
inline constexpr uint32_t SfdpMostRead = 8 + 256 * 8 + 16 * 4 + 256 * 4 + 2 * 4;

// Reads Count bytes of the SFDP space from Address; fewer bytes than asked
// for end the table there.
using TSfdpReader = std::function<std::vector<uint8_t>(uint32_t Address, uint32_t Count)>;

// The tables, or nullopt with Why set ("no SFDP signature", "the basic
// table points past ...").
std::optional<TSfdp> ReadSfdp(const TSfdpReader& Read, std::string& Why);

// The SFDP space a part answers, built from its facts (JESD216B, 16 DWORDs,
// and a Sector Map where its erases differ across the chip); empty for a
// part without SFDP.
std::vector<uint8_t> BuildSfdp(const TFlashPart& Part);

// A part as its SFDP alone describes it, under the given ID: usable for
// reading, erasing and programming; its protection not decoded.
TFlashPart PartFromSfdp(const std::array<uint8_t, 3>& Id, const TSfdp& Sfdp);
