#pragma once

#include <cstdint>

// The command set of 25-series serial NOR flash, as the chips and the
// programmer speak it: one opcode byte, then a 24-bit (or, in 4-byte mode, a
// 32-bit) address MSB first where the command takes one.
namespace SpiNor {
inline constexpr uint8_t OpWriteStatus = 0x01;
inline constexpr uint8_t OpPageProgram = 0x02;
inline constexpr uint8_t OpRead = 0x03;
inline constexpr uint8_t OpWriteDisable = 0x04;
inline constexpr uint8_t OpReadStatus = 0x05;
inline constexpr uint8_t OpWriteEnable = 0x06;
inline constexpr uint8_t OpReadStatus3 = 0x15;
inline constexpr uint8_t OpSectorErase = 0x20;
inline constexpr uint8_t OpWriteStatus2 = 0x31;
inline constexpr uint8_t OpReadStatus2 = 0x35;
inline constexpr uint8_t OpEnableWriteStatus = 0x50; // SST's EWSR
inline constexpr uint8_t OpBlockErase32 = 0x52;
inline constexpr uint8_t OpReadSfdp = 0x5A;
inline constexpr uint8_t OpChipEraseAlt = 0x60;
inline constexpr uint8_t OpJedecId = 0x9F;
// The SST26's block protection register: read, written, and cleared whole
// (global unlock), each write after write enable.
inline constexpr uint8_t OpReadBlockProtection = 0x72;
inline constexpr uint8_t OpWriteBlockProtection = 0x42;
inline constexpr uint8_t OpGlobalUnlock = 0x98;
// Atmel's (Adesto's) volatile sector protection: each 64 KiB sector
// protected, unprotected and read back by address.
inline constexpr uint8_t OpProtectSector = 0x36;
inline constexpr uint8_t OpUnprotectSector = 0x39;
inline constexpr uint8_t OpReadSectorProtection = 0x3C;
inline constexpr uint32_t ProtectedSectorSize = 64 * 1024;
// SR1 bits 5..2 written all 1 protect every sector, all 0 none.
inline constexpr uint8_t GlobalProtectBits = 0x3C;
inline constexpr uint8_t OpAaiWordProgram = 0xAD; // SST
inline constexpr uint8_t OpEnter4Byte = 0xB7;
inline constexpr uint8_t OpChipErase = 0xC7;
inline constexpr uint8_t OpBlockErase64 = 0xD8;
inline constexpr uint8_t OpExit4Byte = 0xE9;
// Winbond's extended address register (A24 and up for 3-byte addresses).
inline constexpr uint8_t OpWriteExtendedAddress = 0xC5;
inline constexpr uint8_t OpReadExtendedAddress = 0xC8;
// The 4-byte opcodes of parts that have them.
inline constexpr uint8_t OpRead4 = 0x13;
inline constexpr uint8_t OpPageProgram4 = 0x12;
inline constexpr uint8_t OpSectorErase4 = 0x21;
inline constexpr uint8_t OpBlockErase32_4 = 0x5C;
inline constexpr uint8_t OpBlockErase64_4 = 0xDC;

inline constexpr uint8_t StatusBusy = 0x01; // WIP
inline constexpr uint8_t StatusWriteEnabled = 0x02; // WEL
inline constexpr uint8_t StatusAai = 0x40; // SST's AAI

inline constexpr uint32_t PageSize = 256;
inline constexpr uint32_t SectorSize = 4096;

// The 4-byte opcode for a 3-byte one, or 0 where there is none.
inline constexpr uint8_t FourByteOpcode(uint8_t Opcode)
{
    switch (Opcode) {
    case OpRead:
        return OpRead4;
    case OpPageProgram:
        return OpPageProgram4;
    case OpSectorErase:
        return OpSectorErase4;
    case OpBlockErase32:
        return OpBlockErase32_4;
    case OpBlockErase64:
        return OpBlockErase64_4;
    default:
        return 0;
    }
}
} // namespace SpiNor
