#include "FlashProtection.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Hex(uint64_t Address)
{
    char Text[24];
    std::snprintf(
        Text, sizeof Text, Address > 0xFFFFFF ? "0x%08llX" : "0x%06llX", static_cast<unsigned long long>(Address));
    return Text;
}

std::string Bits(unsigned Value, unsigned Count)
{
    std::string Text;
    for (unsigned Bit = Count; Bit-- > 0;)
        Text += (Value >> Bit) & 1 ? '1' : '0';
    return Text;
}

// The length the BP value protects, before TB and CMP place it.
uint64_t LengthOf(const TFlashPart& Part, unsigned Bp, bool Sec)
{
    const unsigned Highest = (1u << Part.Status.BpCount) - 1;
    if (Bp == 0)
        return 0;
    if (Bp == Highest)
        return Part.Size;
    if (Sec)
        return uint64_t(4096) << std::min(Bp - 1, 3u);
    const uint64_t Length = uint64_t(Part.Status.SmallestBlock) << (Bp - 1);
    return std::min<uint64_t>(Length, Part.Size);
}

} // namespace

std::string SizeText(uint64_t Bytes)
{
    if (Bytes >= 1024 * 1024 && Bytes % (1024 * 1024) == 0)
        return std::to_string(Bytes / (1024 * 1024)) + " MiB";
    if (Bytes >= 1024 && Bytes % 1024 == 0)
        return std::to_string(Bytes / 1024) + " KiB";
    return std::to_string(Bytes) + (Bytes == 1 ? " byte" : " bytes");
}

std::optional<TAddressRange> ProtectedRange(const TFlashPart& Part, uint8_t Sr1, uint8_t Sr2)
{
    const TStatusLayout& Status = Part.Status;
    if (Status.Scheme != TProtectionScheme::PowersOfTwo)
        return std::nullopt;
    const unsigned Bp = (Sr1 & Status.BpMask()) >> Status.BpShift;
    const bool Sec = Status.Sec && (Sr1 & Status.Sec);
    const bool Bottom = Status.Tb && (Sr1 & Status.Tb);
    const bool Complement = Status.Cmp && (Sr2 & Status.Cmp);
    const auto Length = static_cast<uint32_t>(LengthOf(Part, Bp, Sec));
    TAddressRange Range{Bottom ? 0 : Part.Size - Length, Length};
    if (Length == 0)
        Range.Start = 0;
    if (!Complement)
        return Range;
    if (Length == 0)
        return TAddressRange{0, Part.Size};
    if (Length == Part.Size)
        return TAddressRange{};
    return Bottom ? TAddressRange{Length, Part.Size - Length} : TAddressRange{0, Part.Size - Length};
}

uint8_t ProtectionBitsSr1(const TFlashPart& Part)
{
    return static_cast<uint8_t>(Part.Status.BpMask() | Part.Status.Tb | Part.Status.Sec);
}

uint8_t ProtectionBitsSr2(const TFlashPart& Part)
{
    return Part.Status.Cmp;
}

std::vector<TProtectionSetting> ProtectionSettings(const TFlashPart& Part)
{
    std::vector<TProtectionSetting> Settings;
    const TStatusLayout& Status = Part.Status;
    if (Status.Scheme != TProtectionScheme::PowersOfTwo)
        return Settings;
    // The plainest first: no CMP, no SEC, top before bottom, all BP bits set
    // for the whole chip; a part without one of them tries the same zero
    // twice.
    for (const uint8_t Cmp : {uint8_t(0), Status.Cmp})
        for (const uint8_t Sec : {uint8_t(0), Status.Sec})
            for (const uint8_t Tb : {uint8_t(0), Status.Tb})
                for (unsigned Bp = 1u << Status.BpCount; Bp-- > 0;) {
                    const auto Sr1 = static_cast<uint8_t>(Bp << Status.BpShift | Sec | Tb);
                    const TAddressRange Range = *ProtectedRange(Part, Sr1, Cmp);
                    const bool Known = std::any_of(Settings.begin(), Settings.end(),
                        [&Range](const TProtectionSetting& Setting) { return Setting.Range == Range; });
                    if (!Known)
                        Settings.push_back({Range, Sr1, Cmp});
                }
    std::sort(Settings.begin(), Settings.end(), [](const TProtectionSetting& A, const TProtectionSetting& B) {
        return A.Range.Length != B.Range.Length ? A.Range.Length < B.Range.Length : A.Range.Start < B.Range.Start;
    });
    return Settings;
}

std::string RangeText(const TFlashPart& Part, const TAddressRange& Range)
{
    if (Range.Length == 0)
        return "none";
    if (Range.Length == Part.Size)
        return "all " + SizeText(Part.Size);
    return Hex(Range.Start) + ".." + Hex(Range.End() - 1) + " (" + SizeText(Range.Length) + ")";
}

std::string ProtectionText(const TFlashPart& Part, uint8_t Sr1, uint8_t Sr2)
{
    const TStatusLayout& Status = Part.Status;
    const unsigned Bp = (Sr1 & Status.BpMask()) >> Status.BpShift;
    std::string Text = "BP" + std::to_string(Status.BpCount - 1) + "..BP0 = " + Bits(Bp, Status.BpCount);
    if (Status.Tb)
        Text += std::string(", TB = ") + (Sr1 & Status.Tb ? "1" : "0");
    if (Status.Sec)
        Text += std::string(", SEC = ") + (Sr1 & Status.Sec ? "1" : "0");
    if (Status.Cmp)
        Text += std::string(", CMP = ") + (Sr2 & Status.Cmp ? "1" : "0");
    const std::optional<TAddressRange> Range = ProtectedRange(Part, Sr1, Sr2);
    if (!Range)
        return Text + ": what these protect is not known for this part";
    return Text + ": " + RangeText(Part, *Range) + " protected";
}
