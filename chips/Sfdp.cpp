#include "Sfdp.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint8_t Signature[4] = {'S', 'F', 'D', 'P'};
constexpr unsigned HeaderBytes = 8;
// JESD216 gives the first table at least 9 DWORDs; this reads no more than
// the 16 of JESD216B, whatever the header says.
constexpr unsigned LeastDwords = 9;
constexpr unsigned MostDwordsRead = 16;
constexpr uint32_t TablePointer = 0x30;

uint32_t Dword(const std::vector<uint8_t>& Bytes, size_t Index)
{
    const size_t At = Index * 4;
    return uint32_t(Bytes[At]) | uint32_t(Bytes[At + 1]) << 8 | uint32_t(Bytes[At + 2]) << 16
        | uint32_t(Bytes[At + 3]) << 24;
}

void PutDword(std::vector<uint8_t>& Bytes, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
        Bytes.push_back(static_cast<uint8_t>(Value >> Shift));
}

std::string HexText(uint32_t Value)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%06X", Value);
    return Text;
}

// DWORD 10's erase times: a count of units (1 ms, 16 ms, 128 ms, 1 s).
uint32_t EraseTimeMs(uint32_t Field)
{
    static constexpr uint32_t Units[] = {1, 16, 128, 1000};
    return ((Field & 0x1F) + 1) * Units[(Field >> 5) & 3];
}

uint32_t EncodeEraseTime(uint32_t Ms)
{
    static constexpr uint32_t Units[] = {1, 16, 128, 1000};
    for (uint32_t Unit = 0; Unit < 4; ++Unit) {
        const uint32_t Count = (Ms + Units[Unit] - 1) / Units[Unit];
        if (Count >= 1 && Count <= 32)
            return Unit << 5 | (Count - 1);
    }
    return 3u << 5 | 31;
}

unsigned Log2(uint64_t Value)
{
    unsigned Bits = 0;
    while (Value > 1) {
        Value >>= 1;
        ++Bits;
    }
    return Bits;
}

// The erase types of DWORDs 8 and 9, with DWORD 10's times where present.
bool ReadEraseTypes(const std::vector<uint8_t>& Table, unsigned Dwords, TSfdp& Sfdp, std::string& Why)
{
    const uint32_t Times = Dwords >= 10 ? Dword(Table, 9) : 0;
    const uint32_t Multiplier = 2 * ((Times & 0xF) + 1);
    for (unsigned Type = 0; Type < 4; ++Type) {
        const uint32_t Word = Dword(Table, 7 + Type / 2);
        const unsigned Shift = (Type % 2) * 16;
        const unsigned SizeExponent = (Word >> Shift) & 0xFF;
        const auto Opcode = static_cast<uint8_t>(Word >> (Shift + 8));
        if (SizeExponent == 0)
            continue;
        if (SizeExponent < 8 || SizeExponent > 28 || (uint64_t(1) << SizeExponent) > Sfdp.Size) {
            Why = "the SFDP names an erase type of 2^" + std::to_string(SizeExponent) + " bytes";
            return false;
        }
        TEraseType Erase{uint32_t(1) << SizeExponent, Opcode, 0, 0};
        if (Times) {
            Erase.TypicalMs = EraseTimeMs(Times >> (4 + 7 * Type));
            Erase.MaxMs = Erase.TypicalMs * Multiplier;
        }
        Sfdp.Erases.push_back(Erase);
    }
    std::sort(Sfdp.Erases.begin(), Sfdp.Erases.end(),
        [](const TEraseType& A, const TEraseType& B) { return A.Size < B.Size; });
    if (Sfdp.Erases.empty() && Sfdp.Erase4kOpcode != 0)
        Sfdp.Erases.push_back({4096, Sfdp.Erase4kOpcode, 0, 0});
    if (Sfdp.Erases.empty()) {
        Why = "the SFDP names no erase type";
        return false;
    }
    return true;
}

bool ReadTable(const std::vector<uint8_t>& Table, unsigned Dwords, TSfdp& Sfdp, std::string& Why)
{
    const uint32_t First = Dword(Table, 0);
    if ((First & 3) == 1)
        Sfdp.Erase4kOpcode = static_cast<uint8_t>(First >> 8);
    switch ((First >> 17) & 3) {
    case 0:
        Sfdp.AddressBytes = TSfdpAddressBytes::ThreeOnly;
        break;
    case 1:
        Sfdp.AddressBytes = TSfdpAddressBytes::ThreeOrFour;
        break;
    case 2:
        Sfdp.AddressBytes = TSfdpAddressBytes::FourOnly;
        break;
    default:
        Why = "the SFDP's address bytes field holds the reserved value 11";
        return false;
    }
    const uint32_t Density = Dword(Table, 1);
    if (Density & 0x80000000u) {
        const uint32_t Exponent = Density & 0x7FFFFFFF;
        if (Exponent < 13 || Exponent > 35) {
            Why = "the SFDP gives a density of 2^" + std::to_string(Exponent) + " bits";
            return false;
        }
        Sfdp.Size = uint64_t(1) << (Exponent - 3);
    } else {
        Sfdp.Size = (uint64_t(Density) + 1) / 8;
        if (Sfdp.Size < 1024) {
            Why = "the SFDP gives a density of " + std::to_string(uint64_t(Density) + 1) + " bits";
            return false;
        }
    }
    if (!ReadEraseTypes(Table, Dwords, Sfdp, Why))
        return false;
    if (Dwords >= 11) {
        const uint32_t Eleventh = Dword(Table, 10);
        const unsigned PageExponent = (Eleventh >> 4) & 0xF;
        if (PageExponent >= 4)
            Sfdp.PageSize = uint32_t(1) << PageExponent;
        Sfdp.ProgramTypicalUs = (((Eleventh >> 8) & 0x1F) + 1) * ((Eleventh >> 13) & 1 ? 64 : 8);
        static constexpr uint32_t ChipUnitsMs[] = {16, 256, 4000, 64000};
        Sfdp.ChipEraseTypicalMs = (((Eleventh >> 24) & 0x1F) + 1) * ChipUnitsMs[(Eleventh >> 29) & 3];
    }
    if (Dwords >= 16)
        Sfdp.FourByteEntry = static_cast<uint8_t>(Dword(Table, 15) >> 24);
    return true;
}

} // namespace

std::optional<TSfdp> ReadSfdp(const TSfdpReader& Read, std::string& Why)
{
    const std::vector<uint8_t> Header = Read(0, HeaderBytes);
    if (Header.size() < HeaderBytes || !std::equal(Signature, Signature + 4, Header.begin())) {
        Why = "no SFDP signature";
        return std::nullopt;
    }
    if (Header[5] != 1) {
        Why = "SFDP major revision " + std::to_string(Header[5]) + ", not 1";
        return std::nullopt;
    }
    const unsigned Headers = unsigned(Header[6]) + 1;
    const std::vector<uint8_t> Parameters = Read(HeaderBytes, Headers * 8);
    if (Parameters.size() < 8) {
        Why = "the SFDP header is cut short";
        return std::nullopt;
    }
    // The first parameter header is the Basic Flash Parameter Table's.
    if (Parameters[0] != 0x00 || Parameters[7] != 0xFF || Parameters[2] != 1) {
        Why = "the first SFDP parameter table is not the basic one";
        return std::nullopt;
    }
    const unsigned Dwords = Parameters[3];
    const uint32_t Pointer = uint32_t(Parameters[4]) | uint32_t(Parameters[5]) << 8 | uint32_t(Parameters[6]) << 16;
    if (Dwords < LeastDwords) {
        Why = "the basic SFDP table has " + std::to_string(Dwords) + " DWORDs, fewer than "
            + std::to_string(LeastDwords);
        return std::nullopt;
    }
    if (Pointer % 4 != 0 || Pointer < HeaderBytes + 8) {
        Why = "the basic SFDP table's pointer " + HexText(Pointer) + " is not a table's place";
        return std::nullopt;
    }
    const unsigned Used = std::min(Dwords, MostDwordsRead);
    const std::vector<uint8_t> Table = Read(Pointer, Used * 4);
    if (Table.size() < Used * 4) {
        Why = "the basic SFDP table at " + HexText(Pointer) + " runs past the end of the SFDP";
        return std::nullopt;
    }
    TSfdp Sfdp;
    Sfdp.Minor = Parameters[1];
    Sfdp.Dwords = Used;
    if (!ReadTable(Table, Used, Sfdp, Why))
        return std::nullopt;
    return Sfdp;
}

std::vector<uint8_t> BuildSfdp(const TFlashPart& Part)
{
    std::vector<uint8_t> Space;
    if (!Part.HasSfdp)
        return Space;
    // The header, then the basic table's parameter header.
    Space = {
        'S', 'F', 'D', 'P', 6, 1, 0, 0xFF, 0x00, 6, 1, static_cast<uint8_t>(MostDwordsRead), TablePointer, 0, 0, 0xFF};
    Space.resize(TablePointer, 0xFF);
    const std::vector<TEraseType> Erases = Part.EraseTypes();
    const auto Small = std::find_if(Erases.begin(), Erases.end(), [](const TEraseType& E) { return E.Size == 4096; });
    const uint32_t AddressBytes = Part.FourByte == TFourByteMethod::None ? 0 : 1;
    PutDword(Space,
        0xFF800000u | AddressBytes << 17 | uint32_t(Small == Erases.end() ? 0xFF : Small->Opcode) << 8 | 1u << 2
            | (Small == Erases.end() ? 3u : 1u));
    PutDword(Space, Part.Size * 8 - 1);
    for (int Unused = 0; Unused < 5; ++Unused)
        PutDword(Space, 0);
    uint32_t Types[2] = {};
    uint32_t Times = 1; // maximum = 4 x typical
    for (size_t Type = 0; Type < Erases.size() && Type < 4; ++Type) {
        Types[Type / 2] |= (Log2(Erases[Type].Size) | uint32_t(Erases[Type].Opcode) << 8) << (16 * (Type % 2));
        Times |= EncodeEraseTime(Erases[Type].TypicalMs) << (4 + 7 * Type);
    }
    PutDword(Space, Types[0]);
    PutDword(Space, Types[1]);
    PutDword(Space, Times);
    const uint32_t ProgramUnit = Part.ProgramTypicalUs > 256 ? 64 : 8;
    const uint32_t ProgramCount = std::clamp<uint32_t>((Part.ProgramTypicalUs + ProgramUnit - 1) / ProgramUnit, 1, 32);
    uint32_t ChipUnit = 0;
    static constexpr uint32_t ChipUnitsMs[] = {16, 256, 4000, 64000};
    while (ChipUnit < 3 && (Part.ChipEraseTypicalMs + ChipUnitsMs[ChipUnit] - 1) / ChipUnitsMs[ChipUnit] > 32)
        ++ChipUnit;
    const uint32_t ChipCount
        = std::clamp<uint32_t>((Part.ChipEraseTypicalMs + ChipUnitsMs[ChipUnit] - 1) / ChipUnitsMs[ChipUnit], 1, 32);
    PutDword(Space,
        ChipUnit << 29 | (ChipCount - 1) << 24 | (ProgramUnit == 64 ? 1u : 0u) << 13 | (ProgramCount - 1) << 8
            | Log2(Part.PageSize) << 4 | 1);
    for (int Unused = 0; Unused < 4; ++Unused)
        PutDword(Space, 0);
    uint32_t Enter = 0;
    switch (Part.FourByte) {
    case TFourByteMethod::Opcodes:
        Enter = SfdpFourByteOpcodes | SfdpEnterB7;
        break;
    case TFourByteMethod::EnterExit:
        Enter = SfdpEnterB7;
        break;
    case TFourByteMethod::EnterExitWithWriteEnable:
        Enter = SfdpEnterWriteEnableB7;
        break;
    default:
        break;
    }
    PutDword(Space, Enter << 24 | (Enter ? 1u << 14 : 0u));
    return Space;
}

TFlashPart PartFromSfdp(const std::array<uint8_t, 3>& Id, const TSfdp& Sfdp)
{
    TFlashPart Part;
    Part.Id = Id;
    Part.Maker = "";
    Part.Name = "(known by its SFDP)";
    Part.Size = static_cast<uint32_t>(std::min<uint64_t>(Sfdp.Size, uint64_t(1) << 31));
    Part.PageSize = Sfdp.PageSize;
    for (size_t Type = 0; Type < Sfdp.Erases.size() && Type < Part.Erases.size(); ++Type) {
        Part.Erases[Type] = Sfdp.Erases[Type];
        if (Part.Erases[Type].TypicalMs == 0) // the JESD216 table gives no times
            Part.Erases[Type] = {Sfdp.Erases[Type].Size, Sfdp.Erases[Type].Opcode, 50, 5000};
    }
    Part.ChipEraseTypicalMs = Sfdp.ChipEraseTypicalMs ? Sfdp.ChipEraseTypicalMs : Part.Size / 1024 * 20;
    Part.ChipEraseMaxMs = Part.ChipEraseTypicalMs * 8;
    Part.ProgramTypicalUs = Sfdp.ProgramTypicalUs ? Sfdp.ProgramTypicalUs : 700;
    Part.ProgramMaxUs = Part.ProgramTypicalUs * 8;
    if (Sfdp.AddressBytes == TSfdpAddressBytes::FourOnly)
        Part.FourByte = TFourByteMethod::Always;
    else if (Part.Size > 16 * 1024 * 1024)
        Part.FourByte = Sfdp.FourByteEntry & SfdpFourByteOpcodes ? TFourByteMethod::Opcodes
            : Sfdp.FourByteEntry & SfdpEnterWriteEnableB7        ? TFourByteMethod::EnterExitWithWriteEnable
                                                                 : TFourByteMethod::EnterExit;
    Part.Status.Scheme = TProtectionScheme::Unknown;
    Part.Status.BpCount = 4;
    Part.HasSfdp = true;
    Part.Source = "the chip's own SFDP";
    return Part;
}
