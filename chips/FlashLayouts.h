#pragma once

#include "FlashParts.h"

#include <algorithm>
#include <cstdint>

// The status register layouts and erase types the part tables share, by
// family.
namespace FlashLayouts {

constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * KiB;

constexpr TEraseType Sector4k(uint32_t Typical = 45, uint32_t Max = 400)
{
    return {4 * KiB, 0x20, Typical, Max};
}
constexpr TEraseType Block32k(uint32_t Typical = 120, uint32_t Max = 1600)
{
    return {32 * KiB, 0x52, Typical, Max};
}
constexpr TEraseType Block64k(uint32_t Typical = 150, uint32_t Max = 2000)
{
    return {64 * KiB, 0xD8, Typical, Max};
}

// Winbond's layout, also GigaDevice's, XMC's and the S25FL1-K's: SR1 BP0..2
// (bits 2..4), TB (5), SEC (6), SRP0 (7); SR2 SRP1 (0), QE (1), CMP (6).
constexpr TStatusLayout WinbondStatus(uint32_t SmallestBlock, TStatusWrite Sr2Write = TStatusWrite::TwoBytes01)
{
    TStatusLayout Layout;
    Layout.Tb = 0x20;
    Layout.Sec = 0x40;
    Layout.Cmp = 0x40;
    Layout.Srp1 = 0x01;
    Layout.Qe = 0x02;
    Layout.SmallestBlock = SmallestBlock;
    Layout.HasSr2 = true;
    Layout.Sr2Write = Sr2Write;
    return Layout;
}

// The W25Q256: BP0..3 (bits 2..5) and TB (6), no SEC.
constexpr TStatusLayout Winbond256Status()
{
    TStatusLayout Layout = WinbondStatus(64 * KiB);
    Layout.BpCount = 4;
    Layout.Tb = 0x40;
    Layout.Sec = 0;
    return Layout;
}

// Macronix, ISSI, EON: BP0..3 (bits 2..5), QE (6) where the part has it,
// SRWD (7); top protection only (their TB bits sit in OTP registers). BP
// counts from Unit: the top Unit << (BP - 1).
constexpr TStatusLayout FourBpStatus(bool QeInSr1, uint32_t Unit = 64 * KiB)
{
    TStatusLayout Layout;
    Layout.SmallestBlock = Unit;
    Layout.BpCount = 4;
    Layout.QeInSr1 = QeInSr1;
    Layout.Qe = QeInSr1 ? 0x40 : 0;
    return Layout;
}

// Macronix's older parts and EON's EN25QH: BP0..2 (bits 2..4) counted in
// Unit blocks (111: all), bit 5 making the range count from the bottom,
// SRWD (7); no QE (x1/x2 parts) where QeInSr1 is false.
constexpr TStatusLayout ThreeBpWithBottom(uint32_t Unit)
{
    TStatusLayout Layout;
    Layout.Tb = 0x20;
    Layout.SmallestBlock = Unit;
    return Layout;
}

// The M25P: BP0..2 (bits 2..4) and SRWD (7).
constexpr TStatusLayout M25pStatus()
{
    return TStatusLayout{};
}

// The SST25VF: BP0..2 (BP3 is a don't-care), AAI (6), BPL (7); written only
// after EWSR.
constexpr TStatusLayout SstStatus()
{
    TStatusLayout Layout;
    Layout.EnableWriteStatus = true;
    return Layout;
}

// Spansion's FL-S: SR1 BP0..2 (bits 2..4), SRWD (7); CR1 read with 35 and
// written as 01's second byte.
constexpr TStatusLayout FlsStatus()
{
    TStatusLayout Layout;
    Layout.SmallestBlock = 256 * KiB;
    Layout.HasSr2 = true;
    Layout.Sr2Write = TStatusWrite::TwoBytes01;
    return Layout;
}

// The AT26DF081A: SR1 bits 3..2 SWP, 4 WPP, 5 EPE (all read-only), 7 SPRL;
// 16 sector protection registers.
constexpr TStatusLayout AtmelSectorStatus(uint32_t Size)
{
    TStatusLayout Layout;
    Layout.Scheme = TProtectionScheme::SectorRegisters;
    Layout.BpCount = 0;
    Layout.BlockRegisterBytes = static_cast<uint8_t>(Size / (64 * KiB));
    return Layout;
}

// A part of no particular status layout: the BP-like bits shown, not
// interpreted, and cleared whole for a job.
constexpr TStatusLayout UndecodedStatus(uint8_t BpCount = 4)
{
    TStatusLayout Layout;
    Layout.Scheme = TProtectionScheme::Unknown;
    Layout.BpCount = BpCount;
    return Layout;
}

} // namespace FlashLayouts
