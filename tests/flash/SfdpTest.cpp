// The SFDP as chips answer it, read defensively: the layouts of JESD216 and
// JESD216B, density in both encodings, 4-byte-only parts, and damaged tables
// refused with their reason. The spaces are the fuzz target's seeds, made by
// tests/fixtures/make-fixtures.py.
#include "chips/Sfdp.h"
#include "chips/FlashParts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// A fixture that cannot be opened gives an empty vector, not an error, so a wrong name shows up
// only in what the caller then checks.
std::vector<uint8_t> Space(const std::string& Name)
{
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/fuzz/Sfdp/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Stands in for the chip: the returned reader answers from Bytes and, when Asked is given, adds up
// how much was requested. It holds Bytes by reference, so the vector must outlive every call of
// the reader.
TSfdpReader ReaderOf(const std::vector<uint8_t>& Bytes, size_t* Asked = nullptr)
{
    return [&Bytes, Asked](uint32_t Address, uint32_t Count) {
        // Counted before the bounds check, so requests past the end add to the total too, and a
        // parser cannot hide long reads behind short answers.
        if (Asked)
            *Asked += Count;
        // Without this the range below would start past its own end.
        if (Address >= Bytes.size())
            return std::vector<uint8_t>();
        // A read that crosses the end comes back short: with 0x100 bytes, 16 asked at 0xF8 return
        // 8. The sum is taken in size_t so that, where that is 64 bits wide, a high address plus
        // Count does not wrap.
        return std::vector<uint8_t>(
            Bytes.begin() + Address, Bytes.begin() + std::min<size_t>(Bytes.size(), size_t(Address) + Count));
    };
}

// "four-byte-only.bin" as a test's name: four_byte_only.
std::string NameOf(const char* File)
{
    std::string Name = File;
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so the
    // extension goes and the dashes are replaced. A name without a dot stays whole, as substr
    // accepts npos for its length.
    Name = Name.substr(0, Name.find('.'));
    for (char& Letter : Name)
        if (Letter == '-')
            Letter = '_';
    return Name;
}

struct TLayout {
    const char* File;
    uint64_t Size;
    TSfdpAddressBytes AddressBytes;
    // Length of the basic parameter table in 32-bit words, as its header gives it.
    unsigned Dwords;
};

class SfdpLayouts : public ::testing::TestWithParam<TLayout> { };

TEST_P(SfdpLayouts, AreReadWithTheirSizeEraseTypesAndAddressBytes)
{
    const std::vector<uint8_t> Bytes = Space(GetParam().File);
    std::string Why;
    size_t Asked = 0;
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Bytes, &Asked), Why);
    ASSERT_TRUE(Sfdp) << Why;
    // The limit holds for successful reads as well as refused ones: the sum of all requests, not
    // the largest single one.
    EXPECT_LE(Asked, SfdpMostRead);
    EXPECT_EQ(Sfdp->Size, GetParam().Size);
    EXPECT_EQ(Sfdp->AddressBytes, GetParam().AddressBytes);
    EXPECT_EQ(Sfdp->Dwords, GetParam().Dwords);
    // Stops the test here on a wrong count, since the lines below index the list. The order
    // matters too: smallest erase first.
    ASSERT_EQ(Sfdp->Erases.size(), 3u);
    EXPECT_EQ(Sfdp->Erases[0].Size, 4096u);
    EXPECT_EQ(Sfdp->Erases[0].Opcode, 0x20);
    EXPECT_EQ(Sfdp->Erases[1].Opcode, 0x52);
    EXPECT_EQ(Sfdp->Erases[2].Size, 65536u);
    EXPECT_EQ(Sfdp->Erase4kOpcode, 0x20);
}

INSTANTIATE_TEST_SUITE_P(Sfdp, SfdpLayouts,
    ::testing::Values(TLayout{"jesd216-9-dwords-1mib.bin", 1u << 20, TSfdpAddressBytes::ThreeOnly, 9},
        TLayout{"jesd216b-16-dwords-8mib.bin", 8u << 20, TSfdpAddressBytes::ThreeOnly, 16},
        TLayout{"density-power-of-two-32mib.bin", 32u << 20, TSfdpAddressBytes::ThreeOrFour, 16},
        TLayout{"four-byte-only.bin", 64u << 20, TSfdpAddressBytes::FourOnly, 16}),
    [](const ::testing::TestParamInfo<TLayout>& Info) { return NameOf(Info.param.File); });

struct THostile {
    const char* File;
    // A part of the refusal text, not the whole, so the message may carry numbers and addresses
    // around it.
    const char* Why;
};

class SfdpDamaged : public ::testing::TestWithParam<THostile> { };

TEST_P(SfdpDamaged, IsRefusedWithItsReasonReadingLittle)
{
    const std::vector<uint8_t> Bytes = Space(GetParam().File);
    std::string Why;
    size_t Asked = 0;
    // The same reader and limit as for good tables: a damaged length or pointer must not make
    // ReadSfdp ask for more than SfdpMostRead bytes before it gives up.
    EXPECT_FALSE(ReadSfdp(ReaderOf(Bytes, &Asked), Why));
    EXPECT_NE(Why.find(GetParam().Why), std::string::npos) << Why;
    EXPECT_LE(Asked, SfdpMostRead);
}

// Each case breaks one field and expects the reason for that field. For the header count: 256
// headers of 8 bytes after the 8-byte SFDP header end at 8 + 256 x 8 = 2056, so a table pointer
// below that lies inside the headers.
INSTANTIATE_TEST_SUITE_P(Sfdp, SfdpDamaged,
    ::testing::Values(THostile{"short-table.bin", "runs past the end of the SFDP"},
        THostile{"pointer-past-end.bin", "runs past the end of the SFDP"}, THostile{"zero-length.bin", "fewer than 9"},
        THostile{"wrong-signature.bin", "no SFDP signature"},
        // 2656 bytes whose only erase would be the 4 KiB one of DWORD 1.
        THostile{"density-below-its-4k-erase.bin", "names no erase type"},
        // 256 parameter headers would run over the table they point to.
        THostile{"huge-header-count.bin", "is not a table's place"}),
    [](const ::testing::TestParamInfo<THostile>& Info) { return NameOf(Info.param.File); });

// SFDP spaces dumped from real chips, as their sources posted them.
struct TRealChip {
    const char* File;
    const char* Source;
    uint64_t Size;
    std::vector<std::pair<uint32_t, uint8_t>> Erases; // size, opcode
    // Number of sector map regions; 0 where erases are the same over the whole chip.
    size_t Regions;
    TFourByteMethod FourByte; // of the part the SFDP alone describes
    bool Fast444;
};

class SfdpOfRealChips : public ::testing::TestWithParam<TRealChip> { };

TEST_P(SfdpOfRealChips, ReadToTheirSizeEraseTypesAndFourByteMethod)
{
    const TRealChip& Chip = GetParam();
    // Puts the origin of the dump into each failure message of this case.
    SCOPED_TRACE(Chip.Source);
    const std::vector<uint8_t> Bytes = Space(Chip.File);
    // Tells an unreadable fixture apart from a dump that ReadSfdp refuses.
    ASSERT_FALSE(Bytes.empty());
    std::string Why;
    size_t Asked = 0;
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Bytes, &Asked), Why);
    ASSERT_TRUE(Sfdp) << Why;
    EXPECT_LE(Asked, SfdpMostRead);
    EXPECT_EQ(Sfdp->Size, Chip.Size);
    // Reduced to size and opcode, leaving the erase times out of the comparison. Comparing whole
    // vectors also checks the count and the order.
    std::vector<std::pair<uint32_t, uint8_t>> Erases;
    for (const TEraseType& Erase : Sfdp->Erases)
        Erases.emplace_back(Erase.Size, Erase.Opcode);
    EXPECT_EQ(Erases, Chip.Erases);
    EXPECT_EQ(Sfdp->Regions.size(), Chip.Regions);
    EXPECT_EQ(Sfdp->Fast444, Chip.Fast444);
    // The four-byte method is checked on the part, because PartFromSfdp is what works it out from
    // the tables; the size is checked again to see that it survives the conversion.
    const TFlashPart Part = PartFromSfdp({0, 0, 0}, *Sfdp);
    EXPECT_EQ(Part.FourByte, Chip.FourByte);
    EXPECT_EQ(Part.Size, Chip.Size);
}

constexpr uint32_t K = 1024;
constexpr uint64_t M = 1024 * 1024;
// The erase list that ten of the eleven chips below share, in the ascending order the comparison
// expects.
const std::vector<std::pair<uint32_t, uint8_t>> Common = {{4 * K, 0x20}, {32 * K, 0x52}, {64 * K, 0xD8}};

// The SST26VF064B lists D8 three times with different sizes, so an opcode alone does not identify
// an erase type; its five regions settle which applies. The two MX25L25635 entries have the same
// ID, C22019, yet differ in Fast444, which only their SFDP tells apart.
INSTANTIATE_TEST_SUITE_P(Sfdp, SfdpOfRealChips,
    ::testing::Values(
        TRealChip{"real-sst26vf064b.bin",
            "SST26VF064B (BF2643): the Linux kernel's Documentation/driver-api/mtd/spi-nor.rst, sha256 428f34d0...",
            8 * M, {{4 * K, 0x20}, {8 * K, 0xD8}, {32 * K, 0xD8}, {64 * K, 0xD8}}, 5, TFourByteMethod::None, true},
        // As posted the dump ends before its 4-byte table (its sha1 does not
        // match, as the list noticed): DWORD 16's B7 is what is left.
        TRealChip{"real-gd25q256.bin",
            "GD25Q256 (C84019): T. Ambarus, \"mtd: spi-nor: gigadevice: gd25q256: Init flash based on SFDP\", "
            "linux-mtd, 2021",
            32 * M, Common, 0, TFourByteMethod::EnterExit, false},
        TRealChip{"real-w25q256jvm.bin",
            "W25Q256JVM (EF7019), JESD216A: T. Ambarus, \"mtd: spi-nor: winbond: w25q256jvm: Init flash based on "
            "SFDP\", linux-mtd, 2021, sha1 1d9f5266...",
            32 * M, Common, 0, TFourByteMethod::Opcodes, true},
        TRealChip{"real-is25lp256.bin",
            "IS25LP256 (9D6019): T. Ambarus, \"mtd: spi-nor: issi: is25lp256: Init flash based on SFDP\", linux-mtd, "
            "2021, sha1 98d61eb4...",
            32 * M, Common, 0, TFourByteMethod::Opcodes, true},
        TRealChip{"real-mx25l12835f.bin",
            "MX25L12835F (C22018): T. Ambarus, \"mtd: spi-nor: macronix: Add post_sfdp fixups for Quad Input Page "
            "Program\" series (MX25L12835F has SFDP, the MX25L12805D not), linux-mtd, 2021",
            16 * M, Common, 0, TFourByteMethod::None, true},
        TRealChip{"real-mx25l3233f.bin",
            "MX25L3233F (C22016): E. Geva, Macronix OTP series, linux-mtd, 2024, sha256 22d5d34a...", 4 * M, Common, 0,
            TFourByteMethod::None, false},
        TRealChip{"real-mx25l25635e.bin", "MX25L25635E (C22019): QEMU hw/block/m25p80_sfdp.c", 32 * M, Common, 0,
            TFourByteMethod::EnterExit, false},
        TRealChip{"real-mx25l25635f.bin", "MX25L25635F (C22019): QEMU hw/block/m25p80_sfdp.c", 32 * M, Common, 0,
            TFourByteMethod::EnterExit, true},
        TRealChip{"real-at25ql128a.bin",
            "AT25QL128A (1F4218): B. Das, \"mtd: spi-nor: Add Renesas AT25QL128A serial nor flash\", "
            "linux-renesas-soc, 2022, md5 23e3ec56...",
            16 * M, Common, 0, TFourByteMethod::None, true},
        TRealChip{"real-bh25q128as.bin",
            "BH25Q128AS (684018): D. Bauer and C. Marangi, \"mtd: spi-nor: Add support for BH25Q128AS\", linux-mtd, "
            "2023",
            16 * M, Common, 0, TFourByteMethod::None, false},
        TRealChip{"real-mx66l1g45g.bin", "MX66L1G45G (C2201B), with a 4-byte table: QEMU hw/block/m25p80_sfdp.c",
            128 * M, Common, 0, TFourByteMethod::Opcodes, true}),
    [](const ::testing::TestParamInfo<TRealChip>& Info) { return NameOf(Info.param.File); });

// The kernel's reading of the same SST26VF064B: 4 KiB everywhere, D8 an
// 8 KiB erase in the outer 32 KiB at each end, 32 KiB in the next 32 KiB,
// 64 KiB in between.
TEST(SfdpSectorMap, OfTheSst26vf064bSaysWhatD8ErasesWhere)
{
    const std::vector<uint8_t> Bytes = Space("real-sst26vf064b.bin");
    std::string Why;
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Bytes), Why);
    ASSERT_TRUE(Sfdp) << Why;
    // Each region is a start, a length and a mask whose bit N stands for Erases[N], here 4, 8, 32
    // and 64 KiB. So 0b0101 allows 4 and 32 KiB, and 0b1001 allows 4 and 64 KiB. The regions join
    // without gaps and add up to 0x800000, the chip's 8 MiB.
    const std::vector<TEraseRegion> Expected = {{0x000000, 0x8000, 0b0011}, {0x008000, 0x8000, 0b0101},
        {0x010000, 0x7E0000, 0b1001}, {0x7F0000, 0x8000, 0b0101}, {0x7F8000, 0x8000, 0b0011}};
    EXPECT_EQ(Sfdp->Regions, Expected);
    const TFlashPart Part = PartFromSfdp({0xBF, 0x26, 0x43}, *Sfdp);
    // One address in each region, not all at a block's start: 0x7F1234 lies in 0x7F0000..0x7F7FFF,
    // where D8 erases 32 KiB.
    const struct {
        uint32_t Address;
        uint32_t Erased;
    } Cases[] = {{0x2000, 8 * K}, {0x9000, 32 * K}, {0x10000, 64 * K}, {0x7F1234, 32 * K}, {0x7FF000, 8 * K}};
    for (const auto& Case : Cases) {
        const TEraseType* Type = Part.EraseTypeAt(0xD8, Case.Address);
        ASSERT_NE(Type, nullptr) << Case.Address;
        EXPECT_EQ(Type->Size, Case.Erased) << Case.Address;
    }
}

// Small edits of real spaces, each the fault it stands for.
std::vector<uint8_t> Edited(const char* File, const std::function<void(std::vector<uint8_t>&)>& Edit)
{
    // The edit works on a copy in memory and may also resize it. Edits index the bytes directly,
    // so the fixture must be long enough for them.
    std::vector<uint8_t> Bytes = Space(File);
    Edit(Bytes);
    return Bytes;
}

// The edit clears bit 2 of byte 0xC1, which is bit 10 of the 4-byte table's first DWORD: the flag
// that erase type 2, the 32 KiB one, has a 4-byte opcode.
TEST(SfdpFourByteTable, LeavesOutTheEraseWithNoFourByteOpcode)
{
    // The W25Q256RV's case: its 4-byte table offers no 32 KiB erase.
    const std::vector<uint8_t> Bytes
        = Edited("real-mx66l1g45g.bin", [](std::vector<uint8_t>& B) { B[0xC1] &= static_cast<uint8_t>(~0x04); });
    std::string Why;
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Bytes), Why);
    ASSERT_TRUE(Sfdp) << Why;
    const TFlashPart Part = PartFromSfdp({0xC2, 0x20, 0x1B}, *Sfdp);
    // One absent erase must not cost the part its 4-byte opcodes as a whole.
    ASSERT_EQ(Part.FourByte, TFourByteMethod::Opcodes);
    std::vector<uint32_t> Sizes;
    for (const TEraseType& Erase : Part.EraseTypes())
        Sizes.push_back(Erase.Size);
    EXPECT_EQ(Sizes, (std::vector<uint32_t>{4 * K, 64 * K}));
}

TEST(SfdpBasicTable, OfTheHighestRevisionIsRead)
{
    // A second basic table header, of revision 7, pointing at a copy of the
    // table that says 16 MiB.
    const std::vector<uint8_t> Bytes = Edited("jesd216b-16-dwords-8mib.bin", [](std::vector<uint8_t>& B) {
        // The header count is stored less one, so 1 means two headers.
        B[6] = 1;
        // In order: low ID byte, minor and major revision, length in DWORDs, the table's address
        // 0x000080 with its low byte first, high ID byte.
        const uint8_t Second[8] = {0x00, 7, 1, 16, 0x80, 0, 0, 0xFF};
        std::copy(Second, Second + 8, B.begin() + 0x10);
        // Brings the space to exactly 0x80 bytes, so that what is appended next begins where the
        // second header points.
        B.resize(0x80, 0xFF);
        B.insert(B.end(), B.begin() + 0x30, B.begin() + 0x70);
        // This form of the density holds the number of bits less one: 16 MiB is 128 Mibit, stored
        // as 0x07FFFFFF. The clear top bit is what marks it as a plain count and not a power of
        // two.
        const uint32_t Density = 128u * 1024 * 1024 - 1;
        // DWORD 2 of the copy, at 0x80 + 4, low byte first: FF FF FF 07.
        for (int Byte = 0; Byte < 4; ++Byte)
            B[0x84 + Byte] = static_cast<uint8_t>(Density >> (8 * Byte));
    });
    std::string Why;
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Bytes), Why);
    ASSERT_TRUE(Sfdp) << Why;
    EXPECT_EQ(Sfdp->Minor, 7);
    // The first table still says 8 MiB, so this size can only come from the second.
    EXPECT_EQ(Sfdp->Size, 16 * M);
}

TEST(SfdpBasicTable, RefusesADensityPastTwoGibByName)
{
    // Byte 0x34 is the low byte of DWORD 2, the exponent in the power-of-two form. 2^35 bits are 4
    // GiB, twice the limit of 2^34 bits.
    const std::vector<uint8_t> Bytes = Edited("four-byte-only.bin", [](std::vector<uint8_t>& B) { B[0x34] = 35; });
    std::string Why;
    EXPECT_FALSE(ReadSfdp(ReaderOf(Bytes), Why));
    EXPECT_NE(Why.find("2^35 bits, larger than the 2 GiB"), std::string::npos) << Why;
}

TEST(SfdpBasicTable, GivesMaximumTimesByItsOwnMultiplier)
{
    // The AT25QL128A's DWORD 11: 640 us typical program, 60 s chip erase,
    // the maximum 2 x (4 + 1) times either.
    std::string Why;
    // The temporary vector lives until the end of this statement, which covers every call the
    // reader gets.
    const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Space("real-at25ql128a.bin")), Why);
    ASSERT_TRUE(Sfdp) << Why;
    const TFlashPart Part = PartFromSfdp({0x1F, 0x42, 0x18}, *Sfdp);
    // Program times are in microseconds and chip erase times in milliseconds; the factor of 10
    // takes 640 to 6400 and 60,000 to 600,000.
    EXPECT_EQ(Part.ProgramTypicalUs, 640u);
    EXPECT_EQ(Part.ProgramMaxUs, 6400u);
    EXPECT_EQ(Part.ChipEraseTypicalMs, 60'000u);
    EXPECT_EQ(Part.ChipEraseMaxMs, 600'000u);
}

TEST(SfdpQuadEnable, TellsHowTheSecondStatusRegisterIsWritten)
{
    std::string Why;
    const std::optional<TSfdp> Gd = ReadSfdp(ReaderOf(Space("real-gd25q256.bin")), Why);
    const std::optional<TSfdp> Is = ReadSfdp(ReaderOf(Space("real-is25lp256.bin")), Why);
    ASSERT_TRUE(Gd && Is) << Why;
    // Followed in two steps: first the requirement as the SFDP states it, then the status register
    // facts PartFromSfdp draws from it. For the GD25Q256 that is a second register written as the
    // second data byte of command 01; for the IS25LP256 the quad bit sits in the first register.
    EXPECT_EQ(Gd->QuadEnable, TSfdpQuadEnable::Sr2Bit1TwoBytes);
    EXPECT_EQ(Is->QuadEnable, TSfdpQuadEnable::Sr1Bit6);
    const TFlashPart GdPart = PartFromSfdp({0xC8, 0x40, 0x19}, *Gd);
    EXPECT_TRUE(GdPart.Status.HasSr2);
    EXPECT_EQ(GdPart.Status.Sr2Write, TStatusWrite::TwoBytes01);
    EXPECT_TRUE(PartFromSfdp({0x9D, 0x60, 0x19}, *Is).Status.QeInSr1);
}

// Every part with SFDP answers one that reads back to its own size, page
// and erase types, and its 4-byte method.
TEST(SfdpOfTheParts, ReadsBackAsThePartsFacts)
{
    for (const TFlashPart& Part : FlashParts()) {
        SCOPED_TRACE(Part.Name);
        // A round trip: the part's facts are encoded by BuildSfdp, parsed by ReadSfdp and turned
        // back into a part, so a mistake in one of the three shows as a difference.
        const std::vector<uint8_t> Built = BuildSfdp(Part);
        if (!Part.HasSfdp) {
            // A part without SFDP must build an empty space, and there is nothing to read back.
            EXPECT_TRUE(Built.empty());
            continue;
        }
        std::string Why;
        const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Built), Why);
        ASSERT_TRUE(Sfdp) << Why;
        const TFlashPart Known = PartFromSfdp(Part.Id, *Sfdp);
        EXPECT_EQ(Known.Size, Part.Size);
        EXPECT_EQ(Known.PageSize, Part.PageSize);
        // Must hold before the loop, which indexes both lists by the same I.
        ASSERT_EQ(Known.EraseTypes().size(), Part.EraseTypes().size());
        for (size_t I = 0; I < Part.EraseTypes().size(); ++I) {
            EXPECT_EQ(Known.EraseTypes()[I].Size, Part.EraseTypes()[I].Size);
            EXPECT_EQ(Known.EraseTypes()[I].Opcode, Part.EraseTypes()[I].Opcode);
            // SFDP stores a time as a small count of a fixed unit, so not every value fits
            // exactly: 45 ms becomes 3 x 16 = 48 ms. Hence at least the part's time, not equality.
            EXPECT_GE(Known.EraseTypes()[I].TypicalMs, Part.EraseTypes()[I].TypicalMs) << "rounded up, never down";
        }
        EXPECT_EQ(Known.FourByte, Part.FourByte);
    }
}

} // namespace
