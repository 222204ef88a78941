#include "FlashParts.h"

#include "FlashLayouts.h"
#include "FlashPartsCatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// The rows come from the makers' datasheets named in each. The timing
// figures (typical and maximum program, erase and chip erase times) are the
// datasheets' as remembered: no copy of their AC tables could be read here,
// so every row is marked unchecked (Checked = false) but for what the issues
// that asked for them quote (W25Q80DV: tPP 0.8 ms, tBE 64 KiB 150 ms, tCE at
// most 6 s). Status register layouts and opcodes are the families' common
// ones (Winbond's SR1/SR2 with TB, SEC, CMP; Macronix, ISSI and EON with four
// BP bits and SRWD; the M25P with three; the SST with BPL and AAI), equally
// unchecked here.

namespace {

using namespace FlashLayouts;

struct TRow {
    std::array<uint8_t, 3> Id;
    const char* Maker;
    const char* Name;
    uint32_t Size;
    std::array<TEraseType, 4> Erases;
    uint32_t ChipEraseTypicalMs, ChipEraseMaxMs;
    uint32_t ProgramTypicalUs, ProgramMaxUs;
    TStatusLayout Status;
    bool HasSfdp;
    const char* Source;
};

TFlashPart PartOf(const TRow& Row)
{
    TFlashPart Part;
    Part.Id = Row.Id;
    Part.Maker = Row.Maker;
    Part.Name = Row.Name;
    Part.Size = Row.Size;
    Part.Erases = Row.Erases;
    Part.ChipEraseTypicalMs = Row.ChipEraseTypicalMs;
    Part.ChipEraseMaxMs = Row.ChipEraseMaxMs;
    Part.ProgramTypicalUs = Row.ProgramTypicalUs;
    Part.ProgramMaxUs = Row.ProgramMaxUs;
    Part.Status = Row.Status;
    Part.HasSfdp = Row.HasSfdp;
    Part.Source = Row.Source;
    if (Part.Size > 16 * MiB)
        Part.FourByte = TFourByteMethod::EnterExit;
    return Part;
}

// The SST26VF: 4 KiB sectors everywhere, and D8 erasing 8 KiB in the
// outer 32 KiB at each end, 32 KiB in the next 32 KiB and 64 KiB between
// (its datasheet's memory map, and the chip's own Sector Map); a block
// protection register of two bits per 8 KiB block and one per other block,
// all set at power-up. Times from the SST26VF064B datasheet (DS20005119):
// sector and block erase 18 ms typical, 25 ms maximum; chip erase 35/50 ms;
// page program 1.5 ms maximum (its typical, 1 ms, unconfirmed).
TFlashPart Sst26(uint8_t Capacity, const char* Name, uint32_t Size, const char* Source)
{
    TFlashPart Part;
    Part.Id = {0xBF, 0x26, Capacity};
    Part.Maker = "Microchip";
    Part.Name = Name;
    Part.Size = Size;
    Part.Erases
        = {{{4 * KiB, 0x20, 18, 25}, {8 * KiB, 0xD8, 18, 25}, {32 * KiB, 0xD8, 18, 25}, {64 * KiB, 0xD8, 18, 25}}};
    Part.Regions = {{0, 32 * KiB, 0b0011}, {32 * KiB, 32 * KiB, 0b0101}, {64 * KiB, Size - 128 * KiB, 0b1001},
        {Size - 64 * KiB, 32 * KiB, 0b0101}, {Size - 32 * KiB, 32 * KiB, 0b0011}};
    Part.ChipEraseTypicalMs = 35;
    Part.ChipEraseMaxMs = 50;
    Part.ProgramTypicalUs = 1000;
    Part.ProgramMaxUs = 1500;
    Part.Status.Scheme = TProtectionScheme::BlockRegister;
    Part.Status.BpCount = 0;
    Part.Status.Srp0 = 0;
    // 8 blocks of 8 KiB with two bits, the rest with one.
    Part.Status.BlockRegisterBytes = static_cast<uint8_t>((16 + 2 + (Size - 128 * KiB) / (64 * KiB)) / 8);
    Part.PowersUpProtected = true;
    Part.HasSfdp = true;
    Part.Source = Source;
    return Part;
}

std::vector<TFlashPart> BuildParts()
{
    const auto W
        = [](uint32_t Smallest, TStatusWrite Sr2 = TStatusWrite::TwoBytes01) { return WinbondStatus(Smallest, Sr2); };
    const std::array<TEraseType, 4> WinbondErases = {Sector4k(), Block32k(), Block64k(), {}};
    const std::array<TEraseType, 4> W80Erases = {Sector4k(45, 400), Block32k(120, 800), Block64k(150, 1000), {}};
    const std::array<TEraseType, 4> SmallAndLarge = {Sector4k(), Block64k(), {}, {}};
    const std::array<TEraseType, 4> OnlyLarge = {Block64k(600, 3000), {}, {}, {}};
    const std::array<TEraseType, 4> Sst
        = {{{4 * KiB, 0x20, 18, 25}, {32 * KiB, 0x52, 18, 25}, {64 * KiB, 0xD8, 18, 25}, {}}};
    const std::array<TEraseType, 4> Fls = {Block64k(500, 2000), {}, {}, {}};
    const char* const W80 = "Winbond W25Q80DV datasheet";
    const char* const WFv = "Winbond W25Q16FV/32FV/64FV/128FV/256FV datasheets";
    const char* const WJv = "Winbond W25Q16JV/32JV/64JV/128JV/256JV datasheets";

    const TRow Rows[] = {
        {{0xEF, 0x40, 0x14}, "Winbond", "W25Q80DV", 1 * MiB, W80Erases, 2000, 6000, 800, 3000, W(64 * KiB), true, W80},
        {{0xEF, 0x40, 0x15}, "Winbond", "W25Q16FV", 2 * MiB, WinbondErases, 5000, 25000, 700, 3000, W(64 * KiB), true,
            WFv},
        {{0xEF, 0x40, 0x15}, "Winbond", "W25Q16JV", 2 * MiB, WinbondErases, 5000, 25000, 400, 3000,
            W(64 * KiB, TStatusWrite::Separate31), true, WJv},
        {{0xEF, 0x40, 0x16}, "Winbond", "W25Q32FV", 4 * MiB, WinbondErases, 10000, 50000, 700, 3000, W(64 * KiB), true,
            WFv},
        {{0xEF, 0x40, 0x16}, "Winbond", "W25Q32JV", 4 * MiB, WinbondErases, 10000, 50000, 400, 3000,
            W(64 * KiB, TStatusWrite::Separate31), true, WJv},
        {{0xEF, 0x40, 0x17}, "Winbond", "W25Q64FV", 8 * MiB, WinbondErases, 20000, 100000, 700, 3000, W(128 * KiB),
            true, WFv},
        {{0xEF, 0x40, 0x17}, "Winbond", "W25Q64JV", 8 * MiB, WinbondErases, 20000, 100000, 400, 3000,
            W(128 * KiB, TStatusWrite::Separate31), true, WJv},
        {{0xEF, 0x40, 0x18}, "Winbond", "W25Q128FV", 16 * MiB, WinbondErases, 40000, 200000, 700, 3000, W(256 * KiB),
            true, WFv},
        {{0xEF, 0x40, 0x18}, "Winbond", "W25Q128JV", 16 * MiB, WinbondErases, 40000, 200000, 400, 3000,
            W(256 * KiB, TStatusWrite::Separate31), true, WJv},
        {{0xEF, 0x40, 0x19}, "Winbond", "W25Q256FV", 32 * MiB, WinbondErases, 80000, 400000, 700, 3000,
            Winbond256Status(), true, WFv},
        {{0xEF, 0x40, 0x19}, "Winbond", "W25Q256JV", 32 * MiB, WinbondErases, 80000, 400000, 400, 3000,
            Winbond256Status(), true, WJv},
        // BP0..2 only, and its erase times, as the KH25L8005 datasheet (the
        // same die) gives them.
        {{0xC2, 0x20, 0x14}, "Macronix", "MX25L8005", 1 * MiB, {Sector4k(60, 120), Block64k(1000, 2000), {}, {}}, 8000,
            20000, 1400, 5000, M25pStatus(), false, "Macronix MX25L8005 / KH25L8005 datasheets"},
        {{0xC2, 0x20, 0x15}, "Macronix", "MX25L1605D", 2 * MiB, SmallAndLarge, 15000, 30000, 1400, 5000,
            FourBpStatus(false), false, "Macronix MX25L1605D datasheet"},
        // No 52 and no QE: its own SFDP (C22015) lists only 20 and D8, and
        // it is a x1/x2 part.
        {{0xC2, 0x20, 0x15}, "Macronix", "MX25L1606E", 2 * MiB, {Sector4k(60, 300), Block64k(700, 2000), {}, {}}, 14000,
            20000, 1400, 5000, FourBpStatus(false), true, "Macronix MX25L1606E datasheet; its SFDP"},
        // The first MX25L1605 (no letter; after the D, which stays the part
        // "C22015" names): 32 sectors of 64 KiB, which 20
        // erases, and no D8; the same ID as the D and the MX25L1606E, told
        // from the E by its having no SFDP and from the D by nothing
        // (Macronix MX25L1605 datasheet; its times [unconfirmed]).
        {{0xC2, 0x20, 0x15}, "Macronix", "MX25L1605", 2 * MiB, {TEraseType{64 * KiB, 0x20, 1000, 2000}, {}, {}, {}},
            32000, 64000, 3000, 5000, UndecodedStatus(3), false, "Macronix MX25L1605 datasheet"},
        // SR1 bits 5..2 are BP3..BP0 (BP3 set: the whole chip), not a bottom
        // bit and three BP bits: Macronix's MX25L3206E, MX25L6405D and
        // MX25L6406E datasheets' status registers as remembered, their
        // register tables not found to be read here [unconfirmed]; flashrom's
        // register table has no bottom bit either.
        {{0xC2, 0x20, 0x16}, "Macronix", "MX25L3206E", 4 * MiB, {Sector4k(60, 300), Block64k(700, 2000), {}, {}}, 25000,
            50000, 1400, 5000, FourBpStatus(false), true, "Macronix MX25L3206E datasheet"},
        // 20 erases 4 KiB on the MX25L6406E that shares the older part's ID;
        // what it does on the MX25L6405D is unconfirmed, so only D8 is used
        // there.
        {{0xC2, 0x20, 0x17}, "Macronix", "MX25L6405D", 8 * MiB, {Block64k(1000, 2000), {}, {}, {}}, 50000, 80000, 1400,
            5000, FourBpStatus(false, 128 * KiB), false,
            "Macronix MX25L6405D datasheet (BP0..3 counted in 128 KiB units)"},
        {{0xC2, 0x20, 0x17}, "Macronix", "MX25L6406E", 8 * MiB, {Sector4k(60, 300), Block64k(700, 2000), {}, {}}, 50000,
            80000, 1400, 5000, FourBpStatus(false, 128 * KiB), true,
            "Macronix MX25L6406E datasheet (as the MX25L6405D)"},
        {{0xC2, 0x20, 0x18}, "Macronix", "MX25L12835F", 16 * MiB,
            {Sector4k(43, 200), Block32k(150, 1000), Block64k(280, 2000), {}}, 50000, 150000, 330, 1200,
            FourBpStatus(true), true, "Macronix MX25L12835F datasheet"},
        {{0xC2, 0x20, 0x19}, "Macronix", "MX25L25635F", 32 * MiB,
            {Sector4k(43, 200), Block32k(150, 1000), Block64k(280, 2000), {}}, 150000, 300000, 330, 1200,
            FourBpStatus(true), true, "Macronix MX25L25635F datasheet"},
        // The same ID without 4-byte opcodes; its SFDP offers no 4-4-4 read
        // where the F's does (as the Linux kernel tells them apart).
        {{0xC2, 0x20, 0x19}, "Macronix", "MX25L25635E", 32 * MiB,
            {Sector4k(60, 300), Block32k(500, 2000), Block64k(700, 2000), {}}, 250000, 400000, 1400, 5000,
            FourBpStatus(true), true, "Macronix MX25L25635E datasheet"},
        {{0xC8, 0x40, 0x16}, "GigaDevice", "GD25Q32", 4 * MiB,
            {Sector4k(50, 300), Block32k(150, 800), Block64k(250, 1200), {}}, 15000, 30000, 600, 2400, W(64 * KiB),
            true, "GigaDevice GD25Q32C datasheet"},
        {{0xC8, 0x40, 0x17}, "GigaDevice", "GD25Q64", 8 * MiB,
            {Sector4k(50, 300), Block32k(150, 800), Block64k(250, 1200), {}}, 30000, 60000, 600, 2400, W(128 * KiB),
            true, "GigaDevice GD25Q64C datasheet"},
        {{0xC8, 0x40, 0x18}, "GigaDevice", "GD25Q128", 16 * MiB,
            {Sector4k(50, 300), Block32k(150, 800), Block64k(250, 1200), {}}, 60000, 120000, 600, 2400,
            W(256 * KiB, TStatusWrite::Separate31), true, "GigaDevice GD25Q128C datasheet"},
        {{0x20, 0x20, 0x14}, "Micron", "M25P80", 1 * MiB, OnlyLarge, 8000, 20000, 640, 5000, M25pStatus(), false,
            "Micron (ST) M25P80 datasheet"},
        {{0x20, 0x20, 0x15}, "Micron", "M25P16", 2 * MiB, OnlyLarge, 13000, 40000, 800, 5000, M25pStatus(), false,
            "Micron (ST) M25P16 datasheet"},
        {{0xBF, 0x25, 0x41}, "SST", "25VF016B", 2 * MiB, Sst, 35, 50, 7, 10, SstStatus(), false,
            "Microchip (SST) SST25VF016B datasheet"},
        // SR1 bit 5 the TB bit, BP counted in 1/64ths of the chip; 52 only
        // on the later EN25QH32B and EN25QH64A, which answer the same IDs, so
        // not used on either (flashrom's decoding and entries).
        {{0x1C, 0x70, 0x16}, "EON", "EN25QH32", 4 * MiB, {Sector4k(40, 300), Block64k(200, 2000), {}, {}}, 10000, 40000,
            500, 5000, ThreeBpWithBottom(64 * KiB), true, "Eon EN25QH32 datasheet"},
        {{0x1C, 0x70, 0x17}, "EON", "EN25QH64", 8 * MiB, {Sector4k(40, 300), Block64k(200, 2000), {}, {}}, 20000, 80000,
            500, 5000, ThreeBpWithBottom(128 * KiB), true, "Eon EN25QH64 datasheet"},
        {{0x1C, 0x70, 0x18}, "EON", "EN25QH128", 16 * MiB,
            {Sector4k(40, 300), Block32k(150, 800), Block64k(200, 2000), {}}, 40000, 160000, 500, 5000,
            ThreeBpWithBottom(256 * KiB), true, "Eon EN25QH128 datasheet"},
        {{0x20, 0x70, 0x17}, "XMC", "XM25QH64", 8 * MiB, WinbondErases, 20000, 100000, 600, 3000, W(128 * KiB), true,
            "XMC XM25QH64 datasheet"},
        {{0x20, 0x70, 0x18}, "XMC", "XM25QH128A", 16 * MiB,
            {Sector4k(40, 400), Block32k(200, 1600), Block64k(300, 2000), {}}, 60000, 200000, 500, 3000, W(256 * KiB),
            true, "XMC XM25QH128A datasheet"},
        {{0x9D, 0x60, 0x17}, "ISSI", "IS25LP064", 8 * MiB,
            {Sector4k(70, 300), Block32k(100, 500), Block64k(150, 1000), {}}, 30000, 45000, 200, 800,
            FourBpStatus(true), true, "ISSI IS25LP064 datasheet"},
        {{0x9D, 0x60, 0x18}, "ISSI", "IS25LP128", 16 * MiB,
            {Sector4k(70, 300), Block32k(100, 500), Block64k(150, 1000), {}}, 45000, 90000, 200, 800,
            FourBpStatus(true), true, "ISSI IS25LP128 datasheet"},
        {{0x01, 0x40, 0x15}, "Spansion", "S25FL116K", 2 * MiB, {Sector4k(50, 450), Block64k(500, 2000), {}, {}}, 7000,
            15000, 700, 3000, W(64 * KiB), true, "Cypress (Spansion) S25FL116K datasheet"},
        {{0x01, 0x20, 0x18}, "Spansion", "S25FL128S1", 16 * MiB, Fls, 33000, 165000, 250, 750, FlsStatus(), true,
            "Cypress (Spansion) S25FL128S datasheet (the S1 model: uniform 64 KiB sectors)"},
        // The same three ID bytes (the fifth, 00 or 01, tells them apart):
        // 256 KiB sectors and 512-byte pages.
        {{0x01, 0x20, 0x18}, "Spansion", "S25FL128S0", 16 * MiB, {TEraseType{256 * KiB, 0xD8, 500, 2000}, {}, {}, {}},
            33000, 165000, 340, 750, FlsStatus(), true,
            "Cypress (Spansion) S25FL128S datasheet (the S0 model: uniform 256 KiB sectors)"},
        {{0x1F, 0x45, 0x01}, "Adesto", "AT26DF081A", 1 * MiB,
            {Sector4k(50, 200), Block32k(250, 600), Block64k(400, 950), {}}, 4000, 9000, 1000, 5000,
            AtmelSectorStatus(1 * MiB), false,
            "Adesto (Atmel) AT26DF081A datasheet; every sector protected at power-up (volatile)"},
    };
    std::vector<TFlashPart> Parts;
    for (const TRow& Row : Rows) {
        TFlashPart Part = PartOf(Row);
        // The SST programs a word at a time and powers up with every block
        // protected; the MX25L25635F has 4-byte opcodes of its own.
        if (std::string_view(Part.Name) == "25VF016B") {
            Part.Program = TProgramMethod::AaiWords;
            Part.ChipEraseOpcode = 0x60;
            Part.PowersUpProtected = true;
        }
        // The FV's basic SFDP table is JESD216's 1.0, the JV's JESD216A's
        // 1.5, and only the JV has the 4-byte opcodes (the Linux kernel's
        // w25q256 fixup tells them apart so; Winbond W25Q256FV and W25Q256JV
        // datasheets).
        if (std::string_view(Part.Name) == "W25Q256FV")
            Part.SfdpMinor = 0;
        if (std::string_view(Part.Name) == "W25Q256JV") {
            Part.SfdpMinor = 5;
            Part.FourByte = TFourByteMethod::Opcodes;
        }
        if (std::string_view(Part.Name) == "MX25L25635F") {
            Part.FourByte = TFourByteMethod::Opcodes;
            Part.Fast444 = true;
        }
        if (Part.Status.Scheme == TProtectionScheme::SectorRegisters)
            Part.PowersUpProtected = true;
        if (std::string_view(Part.Name).starts_with("W25Q256"))
            Part.ExtendedAddressRegister = true;
        if (std::string_view(Part.Name) == "MX25L1606E" || std::string_view(Part.Name) == "MX25L3206E")
            Part.AlsoErases = {64 * KiB, 0x52, 700, 2000};
        if (std::string_view(Part.Name) == "S25FL128S0")
            Part.PageSize = 512;
        Parts.push_back(Part);
    }
    Parts.push_back(Sst26(0x41, "SST26VF016B", 2 * MiB, "Microchip SST26VF016B datasheet (DS20005262)"));
    Parts.push_back(Sst26(0x42, "SST26VF032B", 4 * MiB, "Microchip SST26VF032B datasheet (DS20005218)"));
    Parts.push_back(Sst26(0x43, "SST26VF064B", 8 * MiB, "Microchip SST26VF064B datasheet (DS20005119)"));
    for (TFlashPart& Part : Parts)
        if (std::string_view(Part.Maker) == "ISSI")
            Part.MinMillivolts = 2300;
    AddCatalogParts(Parts);
    return Parts;
}

std::string Upper(std::string_view Text)
{
    std::string Result(Text);
    for (char& Letter : Result)
        Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
    return Result;
}

} // namespace

std::string TFlashPart::SupplyText() const
{
    const auto Volts = [](uint16_t Millivolts) {
        const unsigned Hundredths = Millivolts % 1000 / 10;
        char Text[16];
        if (Hundredths % 10 == 0)
            std::snprintf(Text, sizeof Text, "%u.%u", Millivolts / 1000u, Hundredths / 10);
        else
            std::snprintf(Text, sizeof Text, "%u.%02u", Millivolts / 1000u, Hundredths);
        return std::string(Text);
    };
    return Volts(MinMillivolts) + "-" + Volts(MaxMillivolts) + " V";
}

std::vector<TEraseType> TFlashPart::EraseTypes() const
{
    std::vector<TEraseType> Types;
    for (const TEraseType& Type : Erases)
        if (Type.Size != 0)
            Types.push_back(Type);
    return Types;
}

bool TFlashPart::EraseWorksAt(size_t Index, uint64_t Address) const
{
    const TEraseType& Type = Erases[Index];
    if (Type.Size == 0)
        return false;
    const uint64_t Block = Address - Address % Type.Size;
    if (Regions.empty())
        return true;
    for (const TEraseRegion& Region : Regions)
        if (Block >= Region.Start && Block < Region.End())
            return (Region.Types >> Index & 1) && Block + Type.Size <= Region.End();
    return false;
}

const TEraseType* TFlashPart::EraseTypeAt(uint8_t Opcode, uint64_t Address) const
{
    for (size_t Index = 0; Index < Erases.size(); ++Index)
        if (Erases[Index].Size != 0 && Erases[Index].Opcode == Opcode && EraseWorksAt(Index, Address))
            return &Erases[Index];
    return nullptr;
}

void TFlashPart::KeepEraseTypes(uint8_t Keep)
{
    std::array<int, 4> Index{};
    Index.fill(-1);
    std::array<TEraseType, 4> Kept{};
    size_t Next = 0;
    for (size_t Type = 0; Type < Erases.size(); ++Type)
        if (Erases[Type].Size != 0 && (Keep >> Type & 1)) {
            Index[Type] = static_cast<int>(Next);
            Kept[Next++] = Erases[Type];
        }
    Erases = Kept;
    for (TEraseRegion& Region : Regions) {
        uint8_t Types = 0;
        for (size_t Type = 0; Type < Index.size(); ++Type)
            if ((Region.Types >> Type & 1) && Index[Type] >= 0)
                Types |= static_cast<uint8_t>(1u << Index[Type]);
        Region.Types = Types;
    }
}

void TFlashPart::Shrink(uint32_t NewSize)
{
    Size = NewSize;
    std::erase_if(Regions, [NewSize](const TEraseRegion& Region) { return Region.Start >= NewSize; });
    if (!Regions.empty() && Regions.back().End() > NewSize)
        Regions.back().Size = NewSize - Regions.back().Start;
}

const std::vector<TFlashPart>& FlashParts()
{
    static const std::vector<TFlashPart> Parts = BuildParts();
    return Parts;
}

std::vector<const TFlashPart*> FlashPartsWithId(const std::array<uint8_t, 3>& Id)
{
    std::vector<const TFlashPart*> Found;
    for (const TFlashPart& Part : FlashParts())
        if (Part.Id == Id)
            Found.push_back(&Part);
    return Found;
}

const TFlashPart* FlashPartNamed(std::string_view Name)
{
    const std::string Wanted = Upper(Name);
    for (const TFlashPart& Part : FlashParts())
        if (Upper(Part.Name) == Wanted || Upper(Part.FullName()) == Wanted || IdText(Part.Id, "") == Wanted)
            return &Part;
    return nullptr;
}

const TFlashPart& DefaultFlashPart()
{
    return *FlashPartNamed("W25Q80DV");
}

bool SameBehaviour(const TFlashPart& A, const TFlashPart& B)
{
    const auto Erases = [](const TFlashPart& Part) {
        std::vector<std::pair<uint32_t, uint8_t>> Kinds;
        for (const TEraseType& Type : Part.EraseTypes())
            Kinds.emplace_back(Type.Size, Type.Opcode);
        return Kinds;
    };
    const TStatusLayout &Sa = A.Status, &Sb = B.Status;
    return A.Size == B.Size && A.PageSize == B.PageSize && Erases(A) == Erases(B) && A.Regions == B.Regions
        && A.ChipEraseOpcode == B.ChipEraseOpcode && A.FourByte == B.FourByte && A.Program == B.Program
        && Sa.Scheme == Sb.Scheme && Sa.BpShift == Sb.BpShift && Sa.BpCount == Sb.BpCount && Sa.Tb == Sb.Tb
        && Sa.Sec == Sb.Sec && Sa.Srp0 == Sb.Srp0 && Sa.Cmp == Sb.Cmp && Sa.Srp1 == Sb.Srp1
        && Sa.SmallestBlock == Sb.SmallestBlock && Sa.HasSr2 == Sb.HasSr2
        && Sa.EnableWriteStatus == Sb.EnableWriteStatus;
}

std::string IdText(const std::array<uint8_t, 3>& Id, const char* Between)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%02X%s%02X%s%02X", Id[0], Between, Id[1], Between, Id[2]);
    return Text;
}
