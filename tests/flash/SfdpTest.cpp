// The SFDP as chips answer it, read defensively: the layouts of JESD216 and
// JESD216B, density in both encodings, 4-byte-only parts, and damaged tables
// refused with their reason. The spaces are the fuzz target's seeds, made by
// tests/fixtures/make-fixtures.py.
#include "chips/Sfdp.h"
#include "chips/FlashParts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> Space(const std::string& Name)
{
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/fuzz/Sfdp/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TSfdpReader ReaderOf(const std::vector<uint8_t>& Bytes, size_t* Asked = nullptr)
{
    return [&Bytes, Asked](uint32_t Address, uint32_t Count) {
        if (Asked)
            *Asked += Count;
        if (Address >= Bytes.size())
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(
            Bytes.begin() + Address, Bytes.begin() + std::min<size_t>(Bytes.size(), size_t(Address) + Count));
    };
}

// "four-byte-only.bin" as a test's name: four_byte_only.
std::string NameOf(const char* File)
{
    std::string Name = File;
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
    EXPECT_LE(Asked, 8u + 256 * 8 + 64) << "no more is asked of the chip than a header, 256 headers and a table";
    EXPECT_EQ(Sfdp->Size, GetParam().Size);
    EXPECT_EQ(Sfdp->AddressBytes, GetParam().AddressBytes);
    EXPECT_EQ(Sfdp->Dwords, GetParam().Dwords);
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
        TLayout{"four-byte-only.bin", 64u << 20, TSfdpAddressBytes::FourOnly, 16},
        // 256 parameter headers: only the first, the basic table's, counts.
        TLayout{"huge-header-count.bin", 1u << 20, TSfdpAddressBytes::ThreeOnly, 9}),
    [](const ::testing::TestParamInfo<TLayout>& Info) { return NameOf(Info.param.File); });

struct THostile {
    const char* File;
    const char* Why;
};

class SfdpDamaged : public ::testing::TestWithParam<THostile> { };

TEST_P(SfdpDamaged, IsRefusedWithItsReasonReadingLittle)
{
    const std::vector<uint8_t> Bytes = Space(GetParam().File);
    std::string Why;
    size_t Asked = 0;
    EXPECT_FALSE(ReadSfdp(ReaderOf(Bytes, &Asked), Why));
    EXPECT_NE(Why.find(GetParam().Why), std::string::npos) << Why;
    EXPECT_LE(Asked, 8u + 256 * 8 + 64) << "no more is asked of the chip than a header, 256 headers and a table";
}

INSTANTIATE_TEST_SUITE_P(Sfdp, SfdpDamaged,
    ::testing::Values(THostile{"short-table.bin", "runs past the end of the SFDP"},
        THostile{"pointer-past-end.bin", "runs past the end of the SFDP"}, THostile{"zero-length.bin", "fewer than 9"},
        THostile{"wrong-signature.bin", "no SFDP signature"}),
    [](const ::testing::TestParamInfo<THostile>& Info) { return NameOf(Info.param.File); });

// Every part with SFDP answers one that reads back to its own size, page
// and erase types, and its 4-byte method.
TEST(SfdpOfTheParts, ReadsBackAsThePartsFacts)
{
    for (const TFlashPart& Part : FlashParts()) {
        SCOPED_TRACE(Part.Name);
        const std::vector<uint8_t> Built = BuildSfdp(Part);
        if (!Part.HasSfdp) {
            EXPECT_TRUE(Built.empty());
            continue;
        }
        std::string Why;
        const std::optional<TSfdp> Sfdp = ReadSfdp(ReaderOf(Built), Why);
        ASSERT_TRUE(Sfdp) << Why;
        const TFlashPart Known = PartFromSfdp(Part.Id, *Sfdp);
        EXPECT_EQ(Known.Size, Part.Size);
        EXPECT_EQ(Known.PageSize, Part.PageSize);
        ASSERT_EQ(Known.EraseTypes().size(), Part.EraseTypes().size());
        for (size_t I = 0; I < Part.EraseTypes().size(); ++I) {
            EXPECT_EQ(Known.EraseTypes()[I].Size, Part.EraseTypes()[I].Size);
            EXPECT_EQ(Known.EraseTypes()[I].Opcode, Part.EraseTypes()[I].Opcode);
            EXPECT_GE(Known.EraseTypes()[I].TypicalMs, Part.EraseTypes()[I].TypicalMs) << "rounded up, never down";
        }
        EXPECT_EQ(Known.FourByte, Part.FourByte);
    }
}

} // namespace
