// The plan of a write, decided from what the chip holds: the fewest and
// cheapest erases (only blocks with a bit that must rise; the largest
// wholly replaced, smaller ones at the edges; the chip erase only when every
// block must go), and only the pages that need programming.
#include "flash/FlashPlan.h"
#include "chips/FlashParts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace {

// The same seed and count give the same bytes on each call. DataAlreadyThereIsNotWritten relies on
// this to have the chip and the data match.
std::vector<uint8_t> Random(size_t Count, unsigned Seed)
{
    std::vector<uint8_t> Bytes(Count);
    std::mt19937 Generator(Seed);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(Generator() | 1u); // never erased-looking
    return Bytes;
}

// Data and Chip are functions, so the bytes are made when a test calls them and the static table
// holds none. Chip is handed the size because that is known once the part has been looked up.
struct TPlanCase {
    const char* Name;
    const char* Part;
    uint32_t Offset;
    std::function<std::vector<uint8_t>()> Data;
    // What the chip holds before, all of it.
    std::function<std::vector<uint8_t>(uint32_t Size)> Chip;
    std::map<uint32_t, unsigned> Erases; // size to count; 0 for the chip erase
    size_t Pages;
};

std::vector<uint8_t> Erased(uint32_t Size)
{
    return std::vector<uint8_t>(Size, 0xFF);
}

// Seed 99 differs from the seeds 1 to 8 of the data written over it, so those writes find bits
// that must rise.
std::vector<uint8_t> Full(uint32_t Size)
{
    return Random(Size, 99);
}

// Pages are 256 bytes, and an erase brings the whole block's pages back into the plan. A hundred
// bytes at 0x10010 cost one 4 KiB erase and 4096 / 256 = 16 pages; 4 KiB on the M25P80 costs a 64
// KiB erase and 256 pages. The data from 0x1F000 runs to 0x31000: 4 KiB up to 0x20000, one 64 KiB
// block, then 4 KiB from 0x30000, which makes 288 pages.
const TPlanCase PlanCases[] = {
    {"WholeAlignedBlockIsOneLargeErase", "W25Q80DV", 0x20000, [] { return Random(65536, 1); }, Full, {{65536, 1}}, 256},
    {"FourKilobytesInsideABlockIsOneSmallErase", "W25Q80DV", 0x23000, [] { return Random(4096, 2); }, Full, {{4096, 1}},
        16},
    {"HalfABlockIsOneMiddleErase", "W25Q80DV", 0x28000, [] { return Random(32768, 3); }, Full, {{32768, 1}}, 128},
    {"WithoutAThirtyTwoKilobyteEraseSmallOnesServe", "MX25L6406E", 0x28000, [] { return Random(32768, 3); }, Full,
        {{4096, 8}}, 128},
    {"LargeBlocksInsideSmallAtTheEdges", "W25Q80DV", 0x1F000, [] { return Random(65536 + 8192, 4); }, Full,
        {{4096, 2}, {65536, 1}}, 288},
    {"AHundredBytesInAFullSectorKeepTheRest", "W25Q80DV", 0x10010, [] { return Random(100, 5); }, Full, {{4096, 1}},
        16},
    {"OnlyLargeErasesOnAPartWithoutSmallOnes", "M25P80", 0x23000, [] { return Random(4096, 6); }, Full, {{65536, 1}},
        256},
    {"ErasedFlashTakesDataWithoutAnErase", "W25Q80DV", 0x4000, [] { return Random(8192, 7); }, Erased, {}, 32},
    {"DataAlreadyThereIsNotWritten", "W25Q80DV", 0x20000, [] { return Random(65536, 99); },
        [](uint32_t Size) {
            // Blank around the data, and holding exactly the bytes the case asks for, so neither
            // an erase nor a page is due.
            std::vector<uint8_t> Chip(Size, 0xFF);
            const std::vector<uint8_t> Data = Random(65536, 99);
            std::copy(Data.begin(), Data.end(), Chip.begin() + 0x20000);
            return Chip;
        },
        {}, 0},
    {"BitsThatOnlyFallNeedNoErase", "W25Q80DV", 0x5000, [] { return std::vector<uint8_t>(4096, 0x00); }, Full, {}, 16},
    {"ErasedPagesAreNotProgrammed", "W25Q80DV", 0x30000, [] { return std::vector<uint8_t>(65536, 0xFF); }, Full,
        {{65536, 1}}, 0},
    {"TheWholeChipIsOneChipErase", "W25Q80DV", 0, [] { return Random(1u << 20, 8); }, Full, {{0, 1}}, 4096},
};

class FlashPlans : public ::testing::TestWithParam<TPlanCase> { };

TEST_P(FlashPlans, EraseAndProgramOnlyWhatMust)
{
    const TPlanCase& Case = GetParam();
    const TFlashPart& Part = *FlashPartNamed(Case.Part);
    const std::vector<uint8_t> Chip = Case.Chip(Part.Size);
    const std::vector<uint8_t> Data = Case.Data();
    // The planner does not read the chip. ReadAreas says which ranges it must know, and the test
    // cuts those out of the image and hands them to PlanWrite in the same order.
    const std::vector<TAddressRange> Areas = ReadAreas(Part, {{Case.Offset, Data}});
    ASSERT_EQ(Areas.size(), 1u);
    const TFlashPlan Plan = PlanWrite(Part, {{Case.Offset, Data}},
        {std::vector<uint8_t>(Chip.begin() + Areas[0].Start, Chip.begin() + Areas[0].End())});
    std::map<uint32_t, unsigned> Erases;
    // A chip erase is filed under 0 whatever its Size says, so it cannot be mistaken for a block
    // erase in the comparison.
    for (const TPlannedErase& Erase : Plan.Erases)
        ++Erases[Erase.Chip ? 0 : Erase.Size];
    EXPECT_EQ(Erases, Case.Erases) << PlanText(Part, Plan);
    EXPECT_EQ(Plan.Pages.size(), Case.Pages) << PlanText(Part, Plan);

    // Carried out on paper, the plan leaves the data and what was around it.
    std::vector<uint8_t> After = Chip;
    for (const TPlannedErase& Erase : Plan.Erases)
        std::fill_n(After.begin() + Erase.Address, Erase.Size, 0xFF);
    for (const TPlannedPage& Page : Plan.Pages) {
        // A page program that runs past its page wraps to the start of that page on a real chip.
        // With 256-byte pages, 32 bytes at 0x1F0 would end at 0x20F, in the next page, and fail
        // here.
        EXPECT_EQ(Page.Address / Part.PageSize, (Page.Address + Page.Count - 1) / Part.PageSize) << "within a page";
        // Programming can clear bits but not set them, hence the AND. If the plan left out a
        // needed erase, 0x03 programmed with 0x0F would stay 0x03 and the final comparison would
        // fail.
        for (uint32_t I = 0; I < Page.Count; ++I)
            After[Page.Address + I] &= Plan.WantedAt(Page.Address)[I];
    }
    std::vector<uint8_t> Expected = Chip;
    std::copy(Data.begin(), Data.end(), Expected.begin() + Case.Offset);
    EXPECT_TRUE(After == Expected) << "the plan does not leave the chip as asked";
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashPlans, ::testing::ValuesIn(PlanCases),
    [](const ::testing::TestParamInfo<TPlanCase>& Info) { return std::string(Info.param.Name); });

TEST(FlashPlanText, SaysTheErasesBySizeThePagesTheReadAndTheTime)
{
    const TFlashPart& Part = *FlashPartNamed("W25Q80DV");
    // A plan put together by hand, so the texts are checked without the planner. The repeated page
    // serves for its count and size: 140 x 256 = 35840 bytes.
    TFlashPlan Plan;
    Plan.Areas = {{0, std::vector<uint8_t>(65536), {}}};
    Plan.Erases = {{0, 65536, 0xD8, false}, {0x10000, 65536, 0xD8, false}, {0x20000, 4096, 0x20, false}};
    Plan.Pages.assign(140, TPlannedPage{0, 256});
    EXPECT_EQ(PlanText(Part, Plan, {1000}),
        "erase 2 x 64 KiB, 1 x 4 KiB, program 140 pages, read 65536 bytes, under a second");
    EXPECT_EQ(PlanJson(Part, Plan, {1000}),
        "{\"read\": 65536, \"erase\": {\"65536\": 2, \"4096\": 1}, \"program_pages\": 140, \"program_bytes\": 35840, "
        "\"estimated_ms\": 560}");
    EXPECT_EQ(PlanText(Part, TFlashPlan{}, {1000}), "nothing to change, under a second");
}

TEST(FlashPlanErase, TheWholeChipOrTheSmallestBlocksAsked)
{
    const TFlashPart& Part = *FlashPartNamed("W25Q80DV");
    // A range covering the whole part becomes one erase marked Chip, not a row of block erases.
    const TFlashPlan Chip = PlanErase(Part, 0, Part.Size);
    ASSERT_EQ(Chip.Erases.size(), 1u);
    EXPECT_TRUE(Chip.Erases[0].Chip);
    // One byte at 0x3011 is rounded out to the smallest block around it, 0x3000 to 0x3FFF. On the
    // M25P80 below, the same request takes 64 KiB.
    const TFlashPlan Sector = PlanErase(Part, 0x3011, 1);
    ASSERT_EQ(Sector.Erases.size(), 1u);
    EXPECT_EQ(Sector.Erases[0].Address, 0x3000u);
    EXPECT_EQ(Sector.Erases[0].Opcode, 0x20);
    const TFlashPlan Old = PlanErase(*FlashPartNamed("M25P80"), 0x3011, 1);
    ASSERT_EQ(Old.Erases.size(), 1u);
    EXPECT_EQ(Old.Erases[0].Size, 65536u) << "the M25P80 erases 64 KiB at the least";
}

} // namespace

namespace {

// Bytes past the end of the chip are refused before anything is copied.
TEST(FlashPlanBounds, RefusesBytesPastTheChip)
{
    const TFlashPart& Part = *FlashPartNamed("M25P10");
    // The first run starts inside the chip and ends at 0x21000; the second starts right at its
    // end, 0x20000. The area contents passed are empty, so the refusal has to come before they are
    // used.
    EXPECT_THROW(PlanWrite(Part, {{0x1F000, std::vector<uint8_t>(0x2000, 0)}}, {{}}), std::invalid_argument);
    EXPECT_THROW(PlanWrite(Part, {{0x20000, std::vector<uint8_t>(0x10000, 0)}}, {}), std::invalid_argument);
}

} // namespace
