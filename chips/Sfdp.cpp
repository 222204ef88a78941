#include "Sfdp.h"

#include "SpiNorFlash.h"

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
constexpr uint16_t BasicTableId = 0xFF00;
constexpr uint16_t SectorMapId = 0xFF81;
constexpr uint16_t FourByteTableId = 0xFF84;
// A Sector Map of 256 DWORDs holds 64 configurations of several regions;
// more is read as damage.
constexpr unsigned MostMapDwords = 256;
// 2^34 bits, 2 GiB: the most a part's 32-bit size holds as a power of two.
constexpr uint32_t MostDensityExponent = 34;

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

// The erase types of DWORDs 8 and 9 in the table's numbering (Size 0:
// none), with DWORD 10's times where present.
bool ReadEraseTypes(const std::vector<uint8_t>& Table, unsigned Dwords, TSfdp& Sfdp,
    std::array<TEraseType, 4>& Numbered, std::string& Why)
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
        Numbered[Type] = {uint32_t(1) << SizeExponent, Opcode, 0, 0};
        if (Times) {
            Numbered[Type].TypicalMs = EraseTimeMs(Times >> (4 + 7 * Type));
            Numbered[Type].MaxMs = Numbered[Type].TypicalMs * Multiplier;
        }
    }
    const bool None = std::none_of(Numbered.begin(), Numbered.end(), [](const TEraseType& E) { return E.Size; });
    if (None && Sfdp.Erase4kOpcode != 0 && Sfdp.Size >= 4096)
        Numbered[0] = {4096, Sfdp.Erase4kOpcode, 0, 0};
    else if (None) {
        Why = "the SFDP names no erase type";
        return false;
    }
    return true;
}

bool ReadDensity(uint32_t Density, TSfdp& Sfdp, std::string& Why)
{
    if (Density & 0x80000000u) {
        const uint32_t Exponent = Density & 0x7FFFFFFF;
        if (Exponent < 13) {
            Why = "the SFDP gives a density of 2^" + std::to_string(Exponent) + " bits";
            return false;
        }
        if (Exponent > MostDensityExponent) {
            Why = "the SFDP gives a density of 2^" + std::to_string(Exponent)
                + " bits, larger than the 2 GiB a 32-bit address reaches";
            return false;
        }
        Sfdp.Size = uint64_t(1) << (Exponent - 3);
        return true;
    }
    Sfdp.Size = (uint64_t(Density) + 1) / 8;
    if (Sfdp.Size < 1024) {
        Why = "the SFDP gives a density of " + std::to_string(uint64_t(Density) + 1) + " bits";
        return false;
    }
    if (Sfdp.Size > (uint64_t(1) << (MostDensityExponent - 3))) {
        Why = "the SFDP gives a density of " + std::to_string(uint64_t(Density) + 1)
            + " bits, larger than the 2 GiB a 32-bit address reaches";
        return false;
    }
    return true;
}

bool ReadTable(const std::vector<uint8_t>& Table, unsigned Dwords, TSfdp& Sfdp, std::array<TEraseType, 4>& Numbered,
    std::string& Why)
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
    if (!ReadDensity(Dword(Table, 1), Sfdp, Why) || !ReadEraseTypes(Table, Dwords, Sfdp, Numbered, Why))
        return false;
    Sfdp.Fast444 = (Dword(Table, 4) >> 4) & 1;
    if (Dwords >= 11) {
        const uint32_t Eleventh = Dword(Table, 10);
        const uint32_t Multiplier = 2 * ((Eleventh & 0xF) + 1);
        const unsigned PageExponent = (Eleventh >> 4) & 0xF;
        if (PageExponent >= 4)
            Sfdp.PageSize = uint32_t(1) << PageExponent;
        Sfdp.ProgramTypicalUs = (((Eleventh >> 8) & 0x1F) + 1) * ((Eleventh >> 13) & 1 ? 64 : 8);
        Sfdp.ProgramMaxUs = Sfdp.ProgramTypicalUs * Multiplier;
        static constexpr uint32_t ChipUnitsMs[] = {16, 256, 4000, 64000};
        Sfdp.ChipEraseTypicalMs = (((Eleventh >> 24) & 0x1F) + 1) * ChipUnitsMs[(Eleventh >> 29) & 3];
        Sfdp.ChipEraseMaxMs = Sfdp.ChipEraseTypicalMs * Multiplier;
    }
    if (Dwords >= 15)
        Sfdp.QuadEnable = static_cast<TSfdpQuadEnable>((Dword(Table, 14) >> 20) & 7);
    if (Dwords >= 16) {
        const uint32_t Sixteenth = Dword(Table, 15);
        Sfdp.HasFourByteEntry = true;
        Sfdp.FourByteEntry = static_cast<uint8_t>(Sixteenth >> 24);
        Sfdp.StatusWrite = static_cast<uint8_t>(Sixteenth & 0x7F);
    }
    return true;
}

struct TParameterHeader {
    uint16_t Id = 0;
    uint8_t Minor = 0;
    uint8_t Major = 0;
    unsigned Dwords = 0;
    uint32_t Pointer = 0;
};

TParameterHeader HeaderAt(const std::vector<uint8_t>& Bytes, size_t At)
{
    return {static_cast<uint16_t>(Bytes[At + 7] << 8 | Bytes[At]), Bytes[At + 1], Bytes[At + 2], Bytes[At + 3],
        uint32_t(Bytes[At + 4]) | uint32_t(Bytes[At + 5]) << 8 | uint32_t(Bytes[At + 6]) << 16};
}

// A parameter table's DWORDs (at most Most), or empty with Why set where its
// place cannot hold a table: inside the headers, unaligned, or past the end.
std::vector<uint8_t> TableOf(const TSfdpReader& Read, const TParameterHeader& Header, unsigned Headers, unsigned Most,
    const char* Name, std::string& Why)
{
    if (Header.Pointer % 4 != 0 || Header.Pointer < HeaderBytes + Headers * 8) {
        Why = std::string("the ") + Name + " SFDP table's pointer " + HexText(Header.Pointer)
            + " is not a table's place";
        return {};
    }
    const unsigned Used = std::min(Header.Dwords, Most);
    std::vector<uint8_t> Table = Read(Header.Pointer, Used * 4);
    if (Table.size() < Used * 4) {
        Why = std::string("the ") + Name + " SFDP table at " + HexText(Header.Pointer)
            + " runs past the end of the SFDP";
        return {};
    }
    return Table;
}

// The erase types (in the table's numbering) every region of every
// configuration of a Sector Map has.
uint8_t TypesEverywhere(const std::vector<uint8_t>& Map)
{
    uint8_t Common = 0x0F;
    for (size_t Word = 0; Word < Map.size() / 4;) {
        const uint32_t Descriptor = Dword(Map, Word);
        if (!(Descriptor & 2)) { // a detection command: two DWORDs
            Word += 2;
            continue;
        }
        const size_t Regions = ((Descriptor >> 16) & 0xFF) + 1;
        for (size_t Region = 1; Region <= Regions && Word + Region < Map.size() / 4; ++Region)
            Common &= Dword(Map, Word + Region) & 0x0F;
        Word += 1 + Regions;
        if (Descriptor & 1)
            break;
    }
    return Common;
}

// The regions of a Sector Map that holds one configuration and no
// detection commands; empty with Note set where it cannot be used.
std::vector<TEraseRegion> RegionsOf(const std::vector<uint8_t>& Map, uint64_t Size, std::string& Note)
{
    if (Map.size() < 8) {
        Note = "its Sector Map is too short to hold a region";
        return {};
    }
    const uint32_t Descriptor = Dword(Map, 0);
    if (!(Descriptor & 2)) {
        Note = "its Sector Map's configuration is chosen by commands";
        return {};
    }
    const size_t Count = ((Descriptor >> 16) & 0xFF) + 1;
    if (!(Descriptor & 1)) {
        Note = "its Sector Map holds more than one configuration";
        return {};
    }
    if (1 + Count > Map.size() / 4) {
        Note = "its Sector Map's regions run past its end";
        return {};
    }
    std::vector<TEraseRegion> Regions;
    uint64_t At = 0;
    for (size_t Region = 1; Region <= Count; ++Region) {
        const uint32_t Word = Dword(Map, Region);
        const uint64_t Length = (uint64_t(Word >> 8) + 1) * 256;
        if (At + Length > Size) {
            Note = "its Sector Map's regions reach past the chip's size";
            return {};
        }
        Regions.push_back(
            {static_cast<uint32_t>(At), static_cast<uint32_t>(Length), static_cast<uint8_t>(Word & 0x0F)});
        At += Length;
    }
    if (At != Size) {
        Note = "its Sector Map's regions end short of the chip's size";
        return {};
    }
    return Regions;
}

// The table's numbered erase types sorted smallest first, with the regions'
// masks renumbered to match; types not in Keep dropped.
void PlaceErases(const std::array<TEraseType, 4>& Numbered, uint8_t Keep, TSfdp& Sfdp)
{
    std::array<int, 4> Order{};
    std::vector<int> Numbers;
    for (int Number = 0; Number < 4; ++Number)
        if (Numbered[Number].Size && (Keep >> Number & 1))
            Numbers.push_back(Number);
    std::stable_sort(Numbers.begin(), Numbers.end(), [&](int A, int B) { return Numbered[A].Size < Numbered[B].Size; });
    Order.fill(-1);
    for (size_t Index = 0; Index < Numbers.size(); ++Index) {
        Order[Numbers[Index]] = static_cast<int>(Index);
        Sfdp.Erases.push_back(Numbered[Numbers[Index]]);
    }
    for (TEraseRegion& Region : Sfdp.Regions) {
        uint8_t Types = 0;
        for (int Number = 0; Number < 4; ++Number)
            if ((Region.Types >> Number & 1) && Order[Number] >= 0)
                Types |= static_cast<uint8_t>(1u << Order[Number]);
        Region.Types = Types;
    }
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
    // The first parameter header is the basic table's; a later one of a
    // higher revision supersedes it.
    TParameterHeader Basic = HeaderAt(Parameters, 0);
    if (Basic.Id != BasicTableId || Basic.Major != 1) {
        Why = "the first SFDP parameter table is not the basic one";
        return std::nullopt;
    }
    std::optional<TParameterHeader> Map, FourByte;
    for (size_t At = 8; At + 8 <= Parameters.size(); At += 8) {
        const TParameterHeader Next = HeaderAt(Parameters, At);
        if (Next.Major != 1)
            continue;
        if (Next.Id == BasicTableId && Next.Minor > Basic.Minor && Next.Dwords >= LeastDwords)
            Basic = Next;
        else if (Next.Id == SectorMapId && !Map)
            Map = Next;
        else if (Next.Id == FourByteTableId && !FourByte && Next.Dwords >= 2)
            FourByte = Next;
    }
    if (Basic.Dwords < LeastDwords) {
        Why = "the basic SFDP table has " + std::to_string(Basic.Dwords) + " DWORDs, fewer than "
            + std::to_string(LeastDwords);
        return std::nullopt;
    }
    const std::vector<uint8_t> Table = TableOf(Read, Basic, Headers, MostDwordsRead, "basic", Why);
    if (Table.empty())
        return std::nullopt;
    TSfdp Sfdp;
    Sfdp.Minor = Basic.Minor;
    Sfdp.Dwords = std::min(Basic.Dwords, MostDwordsRead);
    std::array<TEraseType, 4> Numbered{};
    if (!ReadTable(Table, Sfdp.Dwords, Sfdp, Numbered, Why))
        return std::nullopt;
    uint8_t Keep = 0x0F;
    if (Map) {
        std::string Broken;
        const std::vector<uint8_t> MapTable = TableOf(Read, *Map, Headers, MostMapDwords, "Sector Map", Broken);
        Sfdp.Regions = MapTable.empty() ? std::vector<TEraseRegion>{} : RegionsOf(MapTable, Sfdp.Size, Sfdp.MapNote);
        if (!Broken.empty())
            Sfdp.MapNote = Broken;
        if (Sfdp.Regions.empty()) {
            Keep = MapTable.empty() ? 0 : TypesEverywhere(MapTable);
            if (Keep == 0) {
                Why = "the SFDP's Sector Map cannot be read (" + Sfdp.MapNote + ") and no erase type works everywhere";
                return std::nullopt;
            }
        }
    }
    PlaceErases(Numbered, Keep, Sfdp);
    if (Sfdp.Erases.empty()) {
        Why = "the SFDP names no erase type that works everywhere";
        return std::nullopt;
    }
    // Blocks are planned down to the smallest erase, which must work in
    // every region.
    if (std::any_of(Sfdp.Regions.begin(), Sfdp.Regions.end(), [](const TEraseRegion& R) { return !(R.Types & 1); })) {
        Why = "the SFDP's Sector Map leaves a region without the smallest erase";
        return std::nullopt;
    }
    if (FourByte) {
        std::string Broken;
        const std::vector<uint8_t> Words = TableOf(Read, *FourByte, Headers, 2, "4-byte address", Broken);
        if (!Words.empty()) {
            const uint32_t Supported = Dword(Words, 0), Opcodes = Dword(Words, 1);
            Sfdp.HasFourByteTable = true;
            Sfdp.FourByteReadAndProgram = (Supported & 0x01) && (Supported & 0x40);
            for (size_t Index = 0; Index < Sfdp.Erases.size(); ++Index)
                for (int Number = 0; Number < 4; ++Number)
                    if (Numbered[Number].Size == Sfdp.Erases[Index].Size
                        && Numbered[Number].Opcode == Sfdp.Erases[Index].Opcode && (Supported >> (9 + Number) & 1)
                        && static_cast<uint8_t>(Opcodes >> (8 * Number))
                            == SpiNor::FourByteOpcode(Sfdp.Erases[Index].Opcode))
                        Sfdp.FourByteErases |= static_cast<uint8_t>(1u << Index);
        }
    }
    return Sfdp;
}

namespace {

// DWORD 15's quad enable requirement for a part's status layout.
uint32_t QuadEnableOf(const TStatusLayout& Status)
{
    if (Status.QeInSr1)
        return uint32_t(TSfdpQuadEnable::Sr1Bit6);
    if (!Status.HasSr2 || !Status.Qe)
        return uint32_t(TSfdpQuadEnable::None);
    if (Status.Sr2Write == TStatusWrite::Separate31)
        return uint32_t(TSfdpQuadEnable::Sr2Bit1Write31);
    return uint32_t(Status.Srp1 ? TSfdpQuadEnable::Sr2Bit1OneByteClears : TSfdpQuadEnable::Sr2Bit1TwoBytes);
}

// A Sector Map of one configuration: the regions and the erase types each has.
std::vector<uint8_t> SectorMapOf(const TFlashPart& Part)
{
    std::vector<uint8_t> Map;
    PutDword(Map, 0xFF000003u | uint32_t(Part.Regions.size() - 1) << 16);
    for (const TEraseRegion& Region : Part.Regions)
        PutDword(Map, (Region.Size / 256 - 1) << 8 | 0xF0 | Region.Types);
    return Map;
}

} // namespace

std::vector<uint8_t> BuildSfdp(const TFlashPart& Part)
{
    std::vector<uint8_t> Space;
    if (!Part.HasSfdp)
        return Space;
    constexpr uint32_t MapPointer = TablePointer + MostDwordsRead * 4;
    const bool HasMap = !Part.Regions.empty();
    // The header, then the basic table's parameter header, then the map's.
    Space = {'S', 'F', 'D', 'P', Part.SfdpMinor, 1, static_cast<uint8_t>(HasMap ? 1 : 0), 0xFF, 0x00, Part.SfdpMinor, 1,
        static_cast<uint8_t>(MostDwordsRead), TablePointer, 0, 0, 0xFF};
    if (HasMap) {
        const std::vector<uint8_t> Map = SectorMapOf(Part);
        Space.insert(Space.end(),
            {0x81, 0, 1, static_cast<uint8_t>(Map.size() / 4), static_cast<uint8_t>(MapPointer), 0, 0, 0xFF});
    }
    Space.resize(TablePointer, 0xFF);
    const std::vector<TEraseType> Erases = Part.EraseTypes();
    const auto Small = std::find_if(Erases.begin(), Erases.end(), [](const TEraseType& E) { return E.Size == 4096; });
    const uint32_t AddressBytes = Part.FourByte == TFourByteMethod::None ? 0 : 1;
    PutDword(Space,
        0xFF800000u | AddressBytes << 17 | uint32_t(Small == Erases.end() ? 0xFF : Small->Opcode) << 8 | 1u << 2
            | (Small == Erases.end() ? 3u : 1u));
    // Past 4 Gbit the density is given as a power of two.
    const uint64_t Bits = uint64_t(Part.Size) * 8;
    PutDword(Space, Bits > UINT32_MAX ? 0x80000000u | Log2(Bits) : static_cast<uint32_t>(Bits - 1));
    PutDword(Space, 0);
    PutDword(Space, 0);
    PutDword(Space, Part.Fast444 ? 0x10 : 0);
    PutDword(Space, 0);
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
    for (int Unused = 0; Unused < 3; ++Unused)
        PutDword(Space, 0);
    PutDword(Space, QuadEnableOf(Part.Status) << 20);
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
    case TFourByteMethod::Always:
        Enter = SfdpAlwaysFourByte;
        break;
    default:
        break;
    }
    const uint32_t StatusWrite = Part.Status.EnableWriteStatus ? 0x04 : 0x01;
    PutDword(Space, Enter << 24 | (Enter ? 1u << 14 : 0u) | StatusWrite);
    if (HasMap) {
        const std::vector<uint8_t> Map = SectorMapOf(Part);
        Space.insert(Space.end(), Map.begin(), Map.end());
    }
    return Space;
}

namespace {

// The erases a part known by its SFDP uses, with the regions renumbered:
// where it takes 4-byte opcodes, only those that have one.
void TakeErases(TFlashPart& Part, const TSfdp& Sfdp, uint8_t Usable)
{
    for (size_t Type = 0; Type < Sfdp.Erases.size() && Type < Part.Erases.size(); ++Type) {
        Part.Erases[Type] = Sfdp.Erases[Type];
        if (Part.Erases[Type].TypicalMs == 0) // the JESD216 table gives no times
            Part.Erases[Type] = {Sfdp.Erases[Type].Size, Sfdp.Erases[Type].Opcode, 50, 5000};
    }
    Part.Regions = Sfdp.Regions;
    Part.KeepEraseTypes(Usable);
}

// How a part larger than 16 MiB takes 4-byte addresses, by what its SFDP
// offers; None where it offers nothing this programmer knows.
TFourByteMethod FourByteMethodOf(const TSfdp& Sfdp)
{
    if (Sfdp.AddressBytes == TSfdpAddressBytes::FourOnly || Sfdp.FourByteEntry & SfdpAlwaysFourByte)
        return TFourByteMethod::Always;
    if ((Sfdp.HasFourByteTable && Sfdp.FourByteReadAndProgram && Sfdp.FourByteErases)
        || Sfdp.FourByteEntry & SfdpFourByteOpcodes)
        return TFourByteMethod::Opcodes;
    if (Sfdp.FourByteEntry & SfdpEnterB7)
        return TFourByteMethod::EnterExit;
    if (Sfdp.FourByteEntry & SfdpEnterWriteEnableB7)
        return TFourByteMethod::EnterExitWithWriteEnable;
    // A table without DWORD 16 names no method: B7 and E9, as such parts
    // commonly take.
    return Sfdp.HasFourByteEntry ? TFourByteMethod::None : TFourByteMethod::EnterExit;
}

void TakeStatusLayout(TStatusLayout& Status, const TSfdp& Sfdp)
{
    switch (Sfdp.QuadEnable) {
    case TSfdpQuadEnable::Sr1Bit6:
        Status.QeInSr1 = true;
        Status.Qe = 0x40;
        break;
    case TSfdpQuadEnable::Sr2Bit1OneByteClears:
    case TSfdpQuadEnable::Sr2Bit1TwoBytes:
    case TSfdpQuadEnable::Sr2Bit1Read35:
        Status.HasSr2 = true;
        Status.Qe = 0x02;
        Status.Sr2Write = TStatusWrite::TwoBytes01;
        break;
    case TSfdpQuadEnable::Sr2Bit1Write31:
        Status.HasSr2 = true;
        Status.Qe = 0x02;
        Status.Sr2Write = TStatusWrite::Separate31;
        break;
    default:
        break;
    }
    // Only a volatile register written after 50.
    Status.EnableWriteStatus = (Sfdp.StatusWrite & 0x0F) == 0x04;
}

} // namespace

TFlashPart PartFromSfdp(const std::array<uint8_t, 3>& Id, const TSfdp& Sfdp)
{
    constexpr uint32_t ThreeByteReach = 16u << 20;
    TFlashPart Part;
    Part.Id = Id;
    Part.Maker = "";
    Part.Name = "(known by its SFDP)";
    Part.Size = static_cast<uint32_t>(Sfdp.Size);
    Part.PageSize = Sfdp.PageSize;
    uint8_t Usable = 0x0F;
    if (Part.Size > ThreeByteReach) {
        Part.FourByte = FourByteMethodOf(Sfdp);
        if (Part.FourByte == TFourByteMethod::Opcodes && Sfdp.HasFourByteTable && Sfdp.FourByteErases)
            Usable = Sfdp.FourByteErases;
        if (Part.FourByte == TFourByteMethod::None) {
            Part.Size = ThreeByteReach;
            Part.Name = "(known by its SFDP, which names no 4-byte address method: its first 16 MiB)";
        }
    } else if (Sfdp.AddressBytes == TSfdpAddressBytes::FourOnly) {
        Part.FourByte = TFourByteMethod::Always;
    }
    TakeErases(Part, Sfdp, Usable);
    Part.ChipEraseTypicalMs = Sfdp.ChipEraseTypicalMs ? Sfdp.ChipEraseTypicalMs : Part.Size / 1024 * 20;
    Part.ChipEraseMaxMs = Sfdp.ChipEraseMaxMs ? Sfdp.ChipEraseMaxMs : Part.ChipEraseTypicalMs * 8;
    Part.ProgramTypicalUs = Sfdp.ProgramTypicalUs ? Sfdp.ProgramTypicalUs : 700;
    Part.ProgramMaxUs = Sfdp.ProgramMaxUs ? Sfdp.ProgramMaxUs : Part.ProgramTypicalUs * 8;
    Part.Status.Scheme = TProtectionScheme::Unknown;
    Part.Status.BpCount = 4;
    TakeStatusLayout(Part.Status, Sfdp);
    Part.HasSfdp = true;
    Part.Source = "the chip's own SFDP";
    return Part;
}
