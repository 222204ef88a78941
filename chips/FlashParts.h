#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a 25-series SPI NOR flash part is, as its maker's datasheet says: the
// facts the programmer plans with and the bench's model behaves by. One row
// per part; parts that answer one JEDEC ID share it and are told apart by
// their SFDP where they behave differently.

struct TEraseType {
    uint32_t Size = 0; // bytes; 0: none
    uint8_t Opcode = 0;
    uint32_t TypicalMs = 0;
    uint32_t MaxMs = 0;
};

// Where erase types work on a part whose erases differ across the chip (an
// SFDP Sector Map): bit I of Types is the part's Erases[I].
struct TEraseRegion {
    uint32_t Start = 0;
    uint32_t Size = 0;
    uint8_t Types = 0;

    uint64_t End() const { return uint64_t(Start) + Size; }
    bool operator==(const TEraseRegion&) const = default;
};

// How a part larger than 16 MiB takes 4-byte addresses.
enum class TFourByteMethod : uint8_t {
    None, // 16 MiB or less: three address bytes
    Opcodes, // its own opcodes: 13 read, 12 program, 21 and DC erase
    EnterExit, // B7 enters the 4-byte mode, E9 leaves it
    EnterExitWithWriteEnable, // the same, each after write enable
    Always, // it takes four address bytes with every opcode
};

// How status register 2 is written: not at all (there is none), with 01 and
// two bytes (SR1 then SR2), or on its own with 31.
enum class TStatusWrite : uint8_t { OneRegister, TwoBytes01, Separate31 };

// Where the block protection lives and what it means.
enum class TProtectionScheme : uint8_t {
    // The BP bits protect SmallestBlock << (BP - 1) from the top (or, with
    // TB, from the bottom), the whole chip once that reaches its size; SEC
    // makes them 4 KiB sectors instead (4, 8, 16, 32 KiB), CMP the
    // complement.
    PowersOfTwo,
    // Not decoded (a part known only by its SFDP, or one protected by
    // commands of its own): the BP-like bits are shown, not interpreted.
    Unknown,
    // The SST26's block protection register (BlockRegisterBytes long, read
    // with 72, written with 42, cleared by the global unlock 98): every
    // block write-protected at power-up. A block's bit is not decoded here:
    // any bit set stands for the whole chip.
    BlockRegister,
    // Atmel's AT26DF: a volatile protection register per 64 KiB sector, all
    // set at power-up; SR1's SWP bits (3..2) say none, some or all, and a
    // status write of 0 or 1 to bits 5..2 clears or sets them all.
    SectorRegisters,
};

struct TStatusLayout {
    TProtectionScheme Scheme = TProtectionScheme::PowersOfTwo;
    uint8_t BpShift = 2; // the lowest BP bit's position in SR1
    uint8_t BpCount = 3;
    uint8_t Tb = 0; // SR1 masks; 0 when the part has none
    uint8_t Sec = 0;
    uint8_t Srp0 = 0x80; // SRP0, SRWD or BPL
    uint8_t Cmp = 0; // SR2 masks
    uint8_t Srp1 = 0;
    uint8_t Qe = 0;
    bool QeInSr1 = false;
    uint32_t SmallestBlock = 64 * 1024;
    bool HasSr2 = false;
    TStatusWrite Sr2Write = TStatusWrite::OneRegister;
    // SST: the status register takes a write only after EWSR (50).
    bool EnableWriteStatus = false;
    uint8_t BlockRegisterBytes = 0; // or sectors, for SectorRegisters

    uint8_t BpMask() const { return static_cast<uint8_t>(((1u << BpCount) - 1) << BpShift); }
};

enum class TProgramMethod : uint8_t { Pages, AaiWords };

struct TFlashPart {
    std::array<uint8_t, 3> Id{};
    const char* Maker = "";
    const char* Name = ""; // "W25Q80DV"
    uint32_t Size = 0;
    uint32_t PageSize = 256;
    std::array<TEraseType, 4> Erases{}; // smallest first; Size 0 ends them
    // Where each erase type works, in address order covering the chip;
    // empty where every type works everywhere.
    std::vector<TEraseRegion> Regions;
    // An erase the chip also takes that plans never use (the MX25L1606E's
    // 52, a second 64 KiB erase its SFDP does not list); Size 0: none.
    TEraseType AlsoErases;
    uint8_t ChipEraseOpcode = 0xC7; // 0: the part has no chip erase (the M45PE16)
    uint32_t ChipEraseTypicalMs = 0;
    uint32_t ChipEraseMaxMs = 0;
    uint32_t ProgramTypicalUs = 0; // a page, or an AAI word
    uint32_t ProgramMaxUs = 0;
    TFourByteMethod FourByte = TFourByteMethod::None;
    TStatusLayout Status;
    TProgramMethod Program = TProgramMethod::Pages;
    bool HasSfdp = false;
    // Its SFDP offers 4-4-4 fast read: told where parts sharing its ID differ.
    bool Fast444 = false;
    // The minor revision of its basic SFDP table (0 JESD216, 5 JESD216A, 6
    // B): told where parts sharing its ID differ (the W25Q256FV's 1.0, the
    // W25Q256JV's 1.5).
    uint8_t SfdpMinor = 6;
    bool PowersUpProtected = false;
    // Winbond's larger parts: an extended address register that leaving
    // 4-byte mode sets to 1 (the W25Q256FV), so 3-byte addresses would reach
    // the upper 16 MiB until it is cleared.
    bool ExtendedAddressRegister = false;
    // The supply the part takes, in millivolts.
    uint16_t MinMillivolts = 2700;
    uint16_t MaxMillivolts = 3600;
    const char* Source = ""; // the datasheet the row comes from
    // The figures were read in that datasheet here; false where they are
    // the datasheet's as remembered and could not be checked.
    bool Checked = false;

    std::string FullName() const { return std::string(Maker) + " " + Name; }
    // A part that takes no 3 V: 1.8 V parts (up to 2 V).
    bool LowVoltage() const { return MaxMillivolts < 2700; }
    // "2.7-3.6 V", "1.65-1.95 V".
    std::string SupplyText() const;
    // The erase types the part has, smallest first.
    std::vector<TEraseType> EraseTypes() const;
    const TEraseType& SmallestErase() const { return Erases[0]; }
    // Whether Erases[Index] erases the aligned block of its size at Address
    // (inside one region that has it).
    bool EraseWorksAt(size_t Index, uint64_t Address) const;
    // The erase type an opcode (3-byte form) performs at Address; nullptr
    // where it performs none.
    const TEraseType* EraseTypeAt(uint8_t Opcode, uint64_t Address) const;
    // Keeps the erase types whose bit is set in Keep (bit I: Erases[I]), in
    // their order, with the regions' types numbered to match.
    void KeepEraseTypes(uint8_t Keep);
    // Only the first NewSize bytes: the regions cut there, so no block is
    // planned across the cut.
    void Shrink(uint32_t NewSize);
};

// Every part of the table.
const std::vector<TFlashPart>& FlashParts();
// The parts that answer this ID (none for an ID the table does not know).
std::vector<const TFlashPart*> FlashPartsWithId(const std::array<uint8_t, 3>& Id);
// A part by its name (any case; "W25Q80DV") or its ID as six hex digits
// ("EF4014", the first part with it); nullptr for none.
const TFlashPart* FlashPartNamed(std::string_view Name);
// The bench's flash when nothing else is asked for.
const TFlashPart& DefaultFlashPart();
// Whether two parts take the same commands the same way (sizes, pages,
// erase types, addresses, status registers, programming): where they do, an
// ID shared by them needs no choice.
bool SameBehaviour(const TFlashPart& A, const TFlashPart& B);

// "EF 40 14", or "EF4014" with Between empty.
std::string IdText(const std::array<uint8_t, 3>& Id, const char* Between = " ");
