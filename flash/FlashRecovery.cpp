/*
 * Turns the old contents of blocks about to be erased into one self-checking byte string, and
 * back. RecoveryBytes lays down a 20-byte header, then each block as address, length and data,
 * then a CRC-32 over what precedes it. ParseRecovery reads the same layout, checking each field
 * before using it and throwing TRecoveryDamaged at the first fault. RecoveryMisfit is a separate,
 * later question: whether blocks that parsed well suit the erase sizes of a given part.
 */
#include "FlashRecovery.h"

#include "chips/FlashProtection.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char Magic[8] = {'K', 'V', 'F', 'L', 'R', 'E', 'C', '1'};
// Magic, then the 3 ID bytes with a zero to pad them to 4, then chip size and block count: 20
// bytes, so the first block starts at offset 20.
constexpr size_t HeaderBytes = 8 + 4 + 4 + 4;

// The common reflected CRC-32: it starts at all ones and is inverted at the end. The text
// "123456789" gives 0xCBF43926.
uint32_t Crc32(const uint8_t* Bytes, size_t Count)
{
    uint32_t Crc = 0xFFFFFFFFu;
    for (size_t I = 0; I < Count; ++I) {
        Crc ^= Bytes[I];
        // 0 - (Crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in without a branch.
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

void Put32(std::vector<uint8_t>& Bytes, uint32_t Value)
{
    // Low byte first, whatever the host's byte order: 0x00100000 becomes 00 00 10 00. Get32 must
    // match this.
    for (int Shift = 0; Shift < 32; Shift += 8)
        Bytes.push_back(static_cast<uint8_t>(Value >> Shift));
}

uint32_t Get32(const std::vector<uint8_t>& Bytes, size_t At)
{
    // There is no bounds check here; the caller must know that At + 4 bytes exist.
    return uint32_t(Bytes[At]) | uint32_t(Bytes[At + 1]) << 8 | uint32_t(Bytes[At + 2]) << 16
        | uint32_t(Bytes[At + 3]) << 24;
}

} // namespace

std::vector<uint8_t> RecoveryBytes(const TFlashRecovery& Recovery)
{
    std::vector<uint8_t> Bytes(Magic, Magic + sizeof Magic);
    Bytes.insert(Bytes.end(), Recovery.Id.begin(), Recovery.Id.end());
    Bytes.push_back(0);
    Put32(Bytes, Recovery.ChipSize);
    Put32(Bytes, static_cast<uint32_t>(Recovery.Blocks.size()));
    for (const TRecoveredBlock& Block : Recovery.Blocks) {
        Put32(Bytes, Block.Address);
        Put32(Bytes, static_cast<uint32_t>(Block.Bytes.size()));
        Bytes.insert(Bytes.end(), Block.Bytes.begin(), Block.Bytes.end());
    }
    // The CRC is worked out before Put32 appends it, so it covers the magic, header and blocks but
    // not itself.
    Put32(Bytes, Crc32(Bytes.data(), Bytes.size()));
    return Bytes;
}

TFlashRecovery ParseRecovery(const std::vector<uint8_t>& Bytes)
{
    // At least 24 bytes are needed, header and CRC. The size is tested first, so neither memcmp
    // nor the fixed offsets below read past the end.
    if (Bytes.size() < HeaderBytes + 4 || std::memcmp(Bytes.data(), Magic, sizeof Magic) != 0)
        throw TRecoveryDamaged("it is no recovery file of korvane-cli");
    if (Get32(Bytes, Bytes.size() - 4) != Crc32(Bytes.data(), Bytes.size() - 4))
        throw TRecoveryDamaged("it is damaged (its CRC-32 does not match)");
    TFlashRecovery Recovery;
    std::copy_n(Bytes.begin() + 8, 3, Recovery.Id.begin());
    Recovery.ChipSize = Get32(Bytes, 12);
    const uint32_t Count = Get32(Bytes, 16);
    size_t At = HeaderBytes;
    const size_t End = Bytes.size() - 4;
    for (uint32_t I = 0; I < Count; ++I) {
        // At never passes End, so once this holds the address and length can be read, and End - At
        // below cannot wrap.
        if (At + 8 > End)
            throw TRecoveryDamaged("it is cut short in block " + std::to_string(I + 1));
        TRecoveredBlock Block;
        Block.Address = Get32(Bytes, At);
        const uint32_t Length = Get32(Bytes, At + 4);
        At += 8;
        // The sum is made in 64 bits: address 0xFFFFF000 with length 0x2000 would wrap to 0x1000
        // in 32 and seem to fit.
        if (Length > End - At || uint64_t(Block.Address) + Length > Recovery.ChipSize)
            throw TRecoveryDamaged("block " + std::to_string(I + 1) + " lies outside the chip");
        // As a write keeps them: whole erase blocks, aligned, in address order.
        const std::string Which = "block " + std::to_string(I + 1);
        // Must come before the next test, where a zero length would pass as a power of two and
        // then divide by zero.
        if (Length == 0)
            throw TRecoveryDamaged(Which + " is empty");
        // A power of two shares no bit with itself less one: 0x1000 & 0x0FFF is 0, while 0x1100 &
        // 0x10FF leaves 0x1000.
        if ((Length & (Length - 1)) != 0 || Block.Address % Length != 0)
            throw TRecoveryDamaged(Which + " (" + std::to_string(Length) + " bytes at " + std::to_string(Block.Address)
                + ") is no erase block, which is a power of two in size and aligned to it");
        if (!Recovery.Blocks.empty()
            && Block.Address < uint64_t(Recovery.Blocks.back().Address) + Recovery.Blocks.back().Bytes.size())
            throw TRecoveryDamaged(Which + " lies before the end of block " + std::to_string(I)
                + ": blocks are kept in address order, apart");
        Block.Bytes.assign(Bytes.begin() + At, Bytes.begin() + At + Length);
        At += Length;
        Recovery.Blocks.push_back(std::move(Block));
    }
    if (At != End)
        throw TRecoveryDamaged("it holds bytes after its last block");
    return Recovery;
}

std::string RecoveryMisfit(const TFlashPart& Part, const TFlashRecovery& Recovery)
{
    for (size_t I = 0; I < Recovery.Blocks.size(); ++I) {
        const TRecoveredBlock& Block = Recovery.Blocks[I];
        const auto Size = static_cast<uint32_t>(Block.Bytes.size());
        // A block as large as the part stands for a whole-chip erase, which is accepted even if
        // EraseTypes does not list that size.
        bool Erasable = Size == Part.Size;
        for (const TEraseType& Type : Part.EraseTypes())
            Erasable = Erasable || Type.Size == Size;
        if (!Erasable)
            return "block " + std::to_string(I + 1) + " holds " + SizeText(Size) + ", which no erase of the "
                + Part.Name + " takes";
    }
    return {};
}
