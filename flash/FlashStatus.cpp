/*
 * Reads, writes and explains a flash chip's write protection, which by the part's scheme sits in
 * status register bits or in separate protection registers. The usual path is ReadStatusRegisters,
 * then Unprotected or Protecting to derive the wanted values, then WriteStatusRegisters, which
 * writes them and reads them back. A write the chip ignored shows up in that comparison and is
 * thrown as TStatusLocked. ProtectedBy reduces the registers to one address range, which
 * ProtectionInTheWay holds against a plan, while ProtectionText and StatusLines put the same
 * values in words.
 */
#include "FlashStatus.h"

#include "FlashBus.h"
#include "FlashPlan.h"

#include "chips/SpiNorFlash.h"

#include <algorithm>
#include <cstdio>

using namespace SpiNor;

namespace {

std::string Hex2(uint8_t Value)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "0x%02X", Value);
    return Text;
}

// The SR1 bits that a write is expected to change, used as the mask when reading back. BUSY and
// WEL are left out because the chip drives them itself. QE counts here or in WritableSr2,
// depending on which register holds it.
uint8_t WritableSr1(const TStatusLayout& Layout)
{
    return static_cast<uint8_t>(
        Layout.BpMask() | Layout.Tb | Layout.Sec | Layout.Srp0 | (Layout.QeInSr1 ? Layout.Qe : 0));
}

uint8_t WritableSr2(const TStatusLayout& Layout)
{
    return static_cast<uint8_t>(Layout.Cmp | Layout.Srp1 | (Layout.QeInSr1 ? 0 : Layout.Qe));
}

void EnableStatusWrite(TFlashBus& Bus, const TStatusLayout& Layout)
{
    // The chip drops this enable after a write, so it has to be sent again before each status
    // write.
    Bus.Command(Layout.EnableWriteStatus ? OpEnableWriteStatus : OpWriteEnable);
}

// The same lock bit goes by different names in different families; messages use the one that fits
// the part.
std::string Srp0Name(const TStatusLayout& Layout)
{
    if (Layout.EnableWriteStatus)
        return "BPL";
    if (Layout.Scheme == TProtectionScheme::SectorRegisters)
        return "SPRL";
    return Layout.Srp1 ? "SRP0" : "SRWD";
}

} // namespace

TStatusRegisters ReadStatusRegisters(TFlashBus& Bus, const TFlashPart& Part)
{
    TStatusRegisters Registers;
    Registers.Sr1 = Bus.ReadStatus(OpReadStatus);
    if (Part.Status.HasSr2)
        Registers.Sr2 = Bus.ReadStatus(OpReadStatus2);
    // Blocks holds the raw register bytes here, but one byte per sector in the next scheme, where
    // BlockRegisterBytes serves as the sector count.
    if (Part.Status.Scheme == TProtectionScheme::BlockRegister)
        Registers.Blocks = Bus.ReadRegister(OpReadBlockProtection, Part.Status.BlockRegisterBytes);
    if (Part.Status.Scheme == TProtectionScheme::SectorRegisters)
        for (uint32_t Sector = 0; Sector < Part.Status.BlockRegisterBytes; ++Sector)
            Registers.Blocks.push_back(
                Bus.ReadRegisterAt(OpReadSectorProtection, Sector * ProtectedSectorSize, 1).front());
    return Registers;
}

namespace {

bool AnyBlockProtected(const TStatusRegisters& Registers)
{
    return std::any_of(Registers.Blocks.begin(), Registers.Blocks.end(), [](uint8_t Byte) { return Byte != 0; });
}

bool EveryBlockProtected(const TStatusRegisters& Registers)
{
    // all_of is also true of an empty list, so Wanted must carry its byte per sector here.
    return std::all_of(Registers.Blocks.begin(), Registers.Blocks.end(), [](uint8_t Byte) { return Byte != 0; });
}

// The AT26DF's sectors: all cleared or set by one status write, some set
// one at a time after clearing all.
void WriteSectorRegisters(TFlashBus& Bus, const TStatusRegisters& Wanted, uint32_t TimeoutMs)
{
    Bus.Command(OpWriteEnable);
    // One status write sets or clears every sector. For a mixed pattern it clears them, and the
    // loop below then protects the wanted ones; without that clearing, sectors protected before
    // would stay so.
    Bus.Command(OpWriteStatus, {EveryBlockProtected(Wanted) ? GlobalProtectBits : uint8_t(0)});
    Bus.WaitReady(TimeoutMs);
    if (EveryBlockProtected(Wanted))
        return;
    for (size_t Sector = 0; Sector < Wanted.Blocks.size(); ++Sector)
        if (Wanted.Blocks[Sector]) {
            Bus.WriteEnabled(OpProtectSector, static_cast<uint32_t>(Sector * ProtectedSectorSize));
            Bus.WaitReady(TimeoutMs);
        }
}

// The register cleared whole by the global unlock, or written as wanted.
void WriteBlockRegister(TFlashBus& Bus, const TFlashPart& Part, const TStatusRegisters& Wanted, uint32_t TimeoutMs)
{
    if (Part.Status.Scheme == TProtectionScheme::SectorRegisters) {
        WriteSectorRegisters(Bus, Wanted, TimeoutMs);
    } else {
        Bus.Command(OpWriteEnable);
        // With no byte set, the single unlock command does the work and no register data is sent.
        if (AnyBlockProtected(Wanted))
            Bus.Command(OpWriteBlockProtection, Wanted.Blocks);
        else
            Bus.Command(OpGlobalUnlock);
    }
    Bus.WaitReady(TimeoutMs);
    // Bytes are compared as zero or not zero, since a set register may read back as another value
    // than was asked for: 0x01 wanted and 0xFF read agree. The lists must also be equally long.
    const auto Protects = [](const std::vector<uint8_t>& Blocks) {
        std::vector<bool> Set;
        for (const uint8_t Byte : Blocks)
            Set.push_back(Byte != 0);
        return Set;
    };
    // The chip reports no error for a protection write it ignores, so reading back is how a
    // refusal is noticed.
    const TStatusRegisters After = ReadStatusRegisters(Bus, Part);
    if (Protects(After.Blocks) != Protects(Wanted.Blocks))
        throw TStatusLocked("the chip did not take the protection register write (is WP# held low, or the "
                            "registers locked until power-off?)");
}

} // namespace

void WriteStatusRegisters(TFlashBus& Bus, const TFlashPart& Part, const TStatusRegisters& Wanted, uint32_t TimeoutMs)
{
    const TStatusLayout& Layout = Part.Status;
    // On these parts protection is not in the BP bits, so Wanted.Sr1 and Wanted.Sr2 are not
    // written; Wanted.Blocks alone decides.
    if (Layout.Scheme == TProtectionScheme::BlockRegister || Layout.Scheme == TProtectionScheme::SectorRegisters) {
        WriteBlockRegister(Bus, Part, Wanted, TimeoutMs);
        return;
    }
    // Read before writing for two uses: to see whether SR2 needs a write of its own, and to tell
    // afterwards which lock bit was set when the write was refused.
    const TStatusRegisters Before = ReadStatusRegisters(Bus, Part);
    EnableStatusWrite(Bus, Layout);
    // Parts of this kind take both registers in one command, SR1 first, so SR2 must be sent along
    // even when just SR1 changes.
    if (Layout.HasSr2 && Layout.Sr2Write == TStatusWrite::TwoBytes01)
        Bus.Command(OpWriteStatus, {Wanted.Sr1, Wanted.Sr2});
    else
        Bus.Command(OpWriteStatus, {Wanted.Sr1});
    Bus.WaitReady(TimeoutMs);
    if (Layout.HasSr2 && Layout.Sr2Write == TStatusWrite::Separate31
        && ((Before.Sr2 ^ Wanted.Sr2) & WritableSr2(Layout))) {
        EnableStatusWrite(Bus, Layout);
        Bus.Command(OpWriteStatus2, {Wanted.Sr2});
        Bus.WaitReady(TimeoutMs);
    }
    const TStatusRegisters After = ReadStatusRegisters(Bus, Part);
    // Differences outside the masks are ignored: SR1 read as 0x1E where 0x1C was written differs
    // in WEL (0x02) and still counts as taken.
    const bool Took = ((After.Sr1 ^ Wanted.Sr1) & WritableSr1(Layout)) == 0
        && (!Layout.HasSr2 || ((After.Sr2 ^ Wanted.Sr2) & WritableSr2(Layout)) == 0);
    if (Took)
        return;
    // The lock bits are looked up as they stood before the write. SRP1 comes first because freeing
    // WP# does not lift it; the SRP0 advice would mislead there.
    if (Layout.Srp1 && Before.Sr2 & Layout.Srp1)
        throw TStatusLocked("the status register is locked by SRP1 until the chip's supply is switched off and on");
    if (Layout.Srp0 && Before.Sr1 & Layout.Srp0)
        throw TStatusLocked("the status register is locked: " + Srp0Name(Layout)
            + " is set and WP# is held low (free WP#, or take the chip off the board that holds it low)");
    throw TStatusLocked("the chip did not take the status register write (SR1 reads " + Hex2(After.Sr1) + " where "
        + Hex2(Wanted.Sr1) + " was written)");
}

TStatusRegisters Unprotected(const TFlashPart& Part, const TStatusRegisters& Registers)
{
    const TStatusLayout& Layout = Part.Status;
    TStatusRegisters Cleared = Registers;
    // The lock bit and QE are kept, so writing the result back changes nothing but protection.
    // With BP bits in mask 0x1C and neither TB nor SEC, 0x9C becomes 0x80.
    Cleared.Sr1 &= static_cast<uint8_t>(~(Layout.BpMask() | Layout.Tb | Layout.Sec));
    Cleared.Sr2 &= static_cast<uint8_t>(~Layout.Cmp);
    std::fill(Cleared.Blocks.begin(), Cleared.Blocks.end(), 0);
    return Cleared;
}

TAddressRange ProtectedBy(const TFlashPart& Part, const TStatusRegisters& Registers)
{
    // A range decoded from the status bits wins. The tests below serve the schemes that yield
    // none, and they err towards too much: the result is one range, so it can also cover
    // unprotected areas.
    if (const std::optional<TAddressRange> Range = ProtectedRange(Part, Registers.Sr1, Registers.Sr2))
        return *Range;
    if (Part.Status.Scheme == TProtectionScheme::SectorRegisters) {
        // The protected sectors from the first to the last.
        const auto First = std::find_if(Registers.Blocks.begin(), Registers.Blocks.end(), [](uint8_t B) { return B; });
        const auto Last = std::find_if(Registers.Blocks.rbegin(), Registers.Blocks.rend(), [](uint8_t B) { return B; });
        // With no protected sector the range is empty. This must precede the arithmetic, which
        // needs both ends found.
        if (First == Registers.Blocks.end())
            return {};
        const auto From = static_cast<uint32_t>(First - Registers.Blocks.begin()) * ProtectedSectorSize;
        // Counting from rend gives the last sector's index plus one, that is its end. With sectors
        // 2 and 5 set, From is 0x020000, To is 6 * 64 KiB = 0x060000, and the length is 0x040000.
        const auto To = static_cast<uint32_t>(Registers.Blocks.rend() - Last) * ProtectedSectorSize;
        return {From, To - From};
    }
    // The bytes are not mapped to addresses, so one set byte makes the whole chip count as
    // protected.
    if (Part.Status.Scheme == TProtectionScheme::BlockRegister)
        return AnyBlockProtected(Registers) ? TAddressRange{0, Part.Size} : TAddressRange{};
    return Registers.Sr1 & Part.Status.BpMask() ? TAddressRange{0, Part.Size} : TAddressRange{};
}

std::vector<std::string> StatusLines(const TFlashPart& Part, const TStatusRegisters& Registers)
{
    const TStatusLayout& Layout = Part.Status;
    // Mask and name pairs, printed in the order they are added. Bits that a part lacks are not
    // added, so they do not appear in the line.
    std::vector<std::pair<uint8_t, std::string>> Named = {{0x01, "BUSY"}, {0x02, "WEL"}};
    for (unsigned Bit = 0; Bit < Layout.BpCount; ++Bit)
        Named.emplace_back(static_cast<uint8_t>(1u << (Layout.BpShift + Bit)), "BP" + std::to_string(Bit));
    if (Layout.Tb)
        Named.emplace_back(Layout.Tb, "TB");
    if (Layout.Sec)
        Named.emplace_back(Layout.Sec, "SEC");
    if (Layout.QeInSr1)
        Named.emplace_back(Layout.Qe, "QE");
    if (Layout.EnableWriteStatus)
        Named.emplace_back(StatusAai, "AAI");
    if (Layout.Scheme == TProtectionScheme::SectorRegisters) {
        Named.emplace_back(0x04, "SWP0");
        Named.emplace_back(0x08, "SWP1");
    }
    if (Layout.Srp0)
        Named.emplace_back(Layout.Srp0, Srp0Name(Layout));
    std::string First = "SR1 = " + Hex2(Registers.Sr1) + ":";
    // SR1 at 0x1C with three BP bits from bit 2 reads "BUSY 0, WEL 0, BP0 1, BP1 1, BP2 1". BUSY
    // and WEL are always listed, so there is a trailing comma for pop_back to remove.
    for (const auto& [Mask, Name] : Named)
        First += " " + Name + " " + (Registers.Sr1 & Mask ? "1" : "0") + ",";
    First.pop_back();
    std::vector<std::string> Lines = {First};
    if (Layout.HasSr2) {
        std::string Second = "SR2 = " + Hex2(Registers.Sr2) + ":";
        if (Layout.Srp1)
            Second += std::string(" SRP1 ") + (Registers.Sr2 & Layout.Srp1 ? "1" : "0") + ",";
        if (Layout.Qe && !Layout.QeInSr1)
            Second += std::string(" QE ") + (Registers.Sr2 & Layout.Qe ? "1" : "0") + ",";
        if (Layout.Cmp)
            Second += std::string(" CMP ") + (Registers.Sr2 & Layout.Cmp ? "1" : "0") + ",";
        // The text still ends in its colon when no bit of SR2 is known for the part, which is how
        // that case is told apart.
        if (Second.back() == ',')
            Second.pop_back();
        else
            Second += " (not decoded for this part)";
        Lines.push_back(Second);
    }
    Lines.push_back(ProtectionText(Part, Registers));
    return Lines;
}

std::string ProtectionInTheWay(const TFlashPart& Part, const TStatusRegisters& Registers, const TFlashPlan& Plan)
{
    const TAddressRange Range = ProtectedBy(Part, Registers);
    if (!PlanChanges(Plan, Range.Start, Range.End()))
        return {};
    return ProtectionText(Part, Registers);
}

TStatusRegisters Protecting(
    const TFlashPart& Part, const TStatusRegisters& Registers, const TProtectionSetting& Setting)
{
    // The old bits must be cleared before the new ones are OR-ed in: going from BP 111 to 001
    // without it would leave 111. Blocks comes back all zero, as a setting speaks through SR1 and
    // SR2.
    TStatusRegisters Wanted = Unprotected(Part, Registers);
    Wanted.Sr1 |= Setting.Sr1;
    Wanted.Sr2 |= Setting.Sr2;
    return Wanted;
}

std::string ProtectionText(const TFlashPart& Part, const TStatusRegisters& Registers)
{
    if (Part.Status.Scheme == TProtectionScheme::SectorRegisters) {
        const auto Set = std::count_if(Registers.Blocks.begin(), Registers.Blocks.end(), [](uint8_t B) { return B; });
        return "sector protection registers: " + std::to_string(Set) + " of the "
            + std::to_string(Registers.Blocks.size()) + " 64 KiB sectors protected"
            + (Set ? " (the AT26DF powers up so; a global unprotect clears them)" : "");
    }
    // The remaining schemes are worded from the status bits by the overload that takes the two
    // register values.
    if (Part.Status.Scheme != TProtectionScheme::BlockRegister)
        return ProtectionText(Part, Registers.Sr1, Registers.Sr2);
    // This counts register bytes, not blocks, and the message says so.
    const auto Set = std::count_if(Registers.Blocks.begin(), Registers.Blocks.end(), [](uint8_t B) { return B; });
    if (Set == 0)
        return "block protection register all 0: none protected";
    return "block protection register with " + std::to_string(Set) + " of its "
        + std::to_string(Registers.Blocks.size())
        + " bytes set: blocks write-protected (the SST26 powers up so; a global unlock clears them)";
}
