// The table's parts as their chips behave, on the bench's model of each:
// what each erase opcode erases where, what each status value protects, and
// the protection that is not BP bits (the SST26's block register).
#include "chips/Sfdp.h"
#include "flash/FlashProgrammer.h"
#include "flash/FlashWrite.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"
#include "support/FlashJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace {

class FlashPartFacts : public ::testing::Test {
protected:
    void Become(const char* Name)
    {
        const TFlashPart* Part = FlashPartNamed(Name);
        ASSERT_NE(Part, nullptr) << Name;
        Flash.SetPart(*Part);
        Bench.Plug(&Flash);
        PortOut(Bench, DataPort, 0x0C);
    }
    // Every cell random, as a chip in use holds.
    std::vector<uint8_t> FillRandom()
    {
        std::mt19937 Generator(7);
        std::vector<uint8_t> Image(Flash.Size());
        for (uint8_t& Byte : Image)
            Byte = static_cast<uint8_t>(Generator());
        Flash.LoadImage(Image.data(), Image.size());
        return Image;
    }
    // The write as the command line runs it: planned, protection cleared,
    // changed, verified.
    void Write(uint32_t Offset, const std::vector<uint8_t>& Data)
    {
        TFlashBus Bus(Session);
        TFlashProgrammer Programmer(Session, IdentifyFlashChip(Bus, ""), 3000);
        TFlashWrite Job({{Offset, Data}}, "the data");
        Job.Plan(Programmer);
        Job.Change(Programmer, nullptr, false, [this](const std::string& Said) { Told.push_back(Said); });
        EXPECT_EQ(Job.Verify(Programmer), std::nullopt);
        Job.Ended();
        Programmer.Finish();
    }

    TBench Bench;
    TSpiFlash Flash;
    TSession Session{Bench, Bench.Clock()};
    std::vector<std::string> Told;
};

// D8 erases 32 KiB at 0x8000 of the SST26VF064B: planning with 64 KiB there
// (as a uniform reading of its SFDP does) would take the bytes around with it.
TEST_F(FlashPartFacts, AWriteInTheMiddleOfAFullSst26TouchesNothingElse)
{
    Become("SST26VF064B");
    std::vector<uint8_t> Image = FillRandom();
    const std::vector<uint8_t> Data(8192, 0x3C);
    Write(0x8000, Data);
    std::copy(Data.begin(), Data.end(), Image.begin() + 0x8000);
    EXPECT_TRUE(Flash.Memory() == Image) << "every byte outside 0x8000..0x9FFF as it was";
    ASSERT_FALSE(Told.empty()) << "the block protection the SST26 powers up with is said as it is cleared";
    EXPECT_NE(Told.front().find("block protection register"), std::string::npos) << Told.front();
    EXPECT_EQ(ReadFlashStatus(Session) & 0x01, 0);
}

TEST_F(FlashPartFacts, TheSst26BlockRegisterIsSetBackAfterTheJob)
{
    Become("SST26VF064B");
    FillRandom();
    Write(0x7FF000, std::vector<uint8_t>(100, 0x11));
    TFlashBus Bus(Session);
    const std::vector<uint8_t> Register = Bus.ReadRegister(0x72, 18);
    EXPECT_EQ(Register, std::vector<uint8_t>(18, 0xFF)) << "as the job found it: every block protected";
    const std::vector<uint8_t> Before(Flash.Memory().begin(), Flash.Memory().begin() + 4096);
    Bus.Command(0x06);
    Bus.Command(0x20, {0, 0, 0});
    Bus.WaitReady(100);
    EXPECT_TRUE(std::equal(Before.begin(), Before.end(), Flash.Memory().begin())) << "a sector erase is refused again";
}

// Where D8 erases what on the model: the SST26's map; elsewhere one size.
TEST_F(FlashPartFacts, EachEraseOpcodeErasesItsBlockWhereItWorks)
{
    const struct {
        const char* Part;
        uint8_t Opcode;
        uint32_t Address;
        uint32_t ErasedFrom;
        uint32_t ErasedLength;
    } Cases[] = {
        {"SST26VF064B", 0xD8, 0x2345, 0x2000, 8 * 1024},
        {"SST26VF064B", 0xD8, 0x9000, 0x8000, 32 * 1024},
        {"SST26VF064B", 0xD8, 0x123456, 0x120000, 64 * 1024},
        {"SST26VF064B", 0xD8, 0x7FF123, 0x7FE000, 8 * 1024},
        {"W25Q80DV", 0x52, 0x9000, 0x8000, 32 * 1024},
        {"W25Q80DV", 0xD8, 0x12345, 0x10000, 64 * 1024},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(
            std::string(Case.Part) + " " + std::to_string(Case.Opcode) + " at " + std::to_string(Case.Address));
        Become(Case.Part);
        Flash.LoadImage(std::vector<uint8_t>(Flash.Size(), 0x00).data(), Flash.Size());
        TFlashBus Bus(Session);
        Bus.Command(0x06);
        Bus.Command(0x98); // the SST26's global unlock; other parts ignore it
        Bus.Command(0x06);
        Bus.Command(Case.Opcode, {uint8_t(Case.Address >> 16), uint8_t(Case.Address >> 8), uint8_t(Case.Address)});
        Bus.WaitReady(3000);
        const std::vector<uint8_t>& Memory = Flash.Memory();
        const auto First = std::find(Memory.begin(), Memory.end(), 0xFF) - Memory.begin();
        const auto Count = std::count(Memory.begin(), Memory.end(), 0xFF);
        EXPECT_EQ(First, Case.ErasedFrom);
        EXPECT_EQ(Count, Case.ErasedLength);
    }
}

// The AT26DF081A powers up with every sector protected in volatile
// registers: a write clears them for the job and sets each back after.
TEST_F(FlashPartFacts, TheAt26dfSectorsAreClearedForTheJobAndSetBackAfter)
{
    Become("AT26DF081A");
    EXPECT_EQ(ReadFlashStatus(Session) & 0x0C, 0x0C) << "SWP: every sector protected at power-up";
    std::vector<uint8_t> Image = FillRandom();
    const std::vector<uint8_t> Data(3000, 0x5A);
    Write(0x81234, Data);
    std::copy(Data.begin(), Data.end(), Image.begin() + 0x81234);
    EXPECT_TRUE(Flash.Memory() == Image);
    ASSERT_FALSE(Told.empty());
    EXPECT_NE(Told.front().find("16 of the 16 64 KiB sectors protected"), std::string::npos) << Told.front();
    EXPECT_EQ(ReadFlashStatus(Session) & 0x0C, 0x0C) << "every sector protected again";

    // Some sectors protected: only those are set back.
    TFlashBus Bus(Session);
    Bus.Command(0x06);
    Bus.Command(0x01, {0x00});
    Bus.WaitReady(100);
    Bus.WriteEnabled(0x36, 0x30000);
    Write(0x30000, std::vector<uint8_t>(16, 0x00));
    EXPECT_EQ(Bus.ReadRegisterAt(0x3C, 0x30000, 1).front(), 0xFF);
    EXPECT_EQ(Bus.ReadRegisterAt(0x3C, 0x40000, 1).front(), 0x00);
    EXPECT_EQ(ReadFlashStatus(Session) & 0x0C, 0x04) << "SWP: some";
}

// E9 leaves the W25Q256FV's extended address register at 1: a job above
// 16 MiB clears it, so a 3-byte read after it reads the first 16 MiB again.
TEST_F(FlashPartFacts, LeavingFourByteModeLeavesThreeByteAddressesAtTheBottom)
{
    Become("W25Q256FV");
    Write(0x1800000, std::vector<uint8_t>(256, 0x42));
    EXPECT_FALSE(Flash.InFourByteMode());
    EXPECT_EQ(Flash.ExtendedAddressRegister(), 0);
    TFlashBus Bus(Session);
    std::vector<uint8_t> Read;
    Bus.Read(0x000000, 4, 4, [&Read](const uint8_t* Bytes, uint32_t Count) { Read.assign(Bytes, Bytes + Count); });
    EXPECT_EQ(Read, std::vector<uint8_t>(4, 0xFF)) << "address 0, not 16 MiB";
    Flash.LoadImage(std::vector<uint8_t>(16u << 20, 0x00).data(), 16u << 20);
    Bus.Command(0xE9);
    Bus.Read(0x000000, 4, 4, [&Read](const uint8_t* Bytes, uint32_t Count) { Read.assign(Bytes, Bytes + Count); });
    EXPECT_EQ(Read, std::vector<uint8_t>(4, 0xFF)) << "the model: E9 alone leaves 3-byte reads in the upper half";
}

// What each status value protects on the parts whose rows were corrected:
// the range it names, and an erase refused inside it and taken outside.
struct TProtectionCase {
    const char* Part;
    uint8_t Sr1;
    uint32_t Start;
    uint32_t Length;
};

class FlashPartProtection : public FlashPartFacts, public ::testing::WithParamInterface<TProtectionCase> { };

TEST_P(FlashPartProtection, EachStatusValueProtectsWhatItsDatasheetSays)
{
    const TProtectionCase& Case = GetParam();
    Become(Case.Part);
    const std::optional<TAddressRange> Range = ProtectedRange(Flash.Part(), Case.Sr1, 0);
    ASSERT_TRUE(Range);
    EXPECT_EQ(*Range, (TAddressRange{Case.Start, Case.Length}));
    TFlashBus Bus(Session);
    WriteStatusRegisters(Bus, Flash.Part(), {Case.Sr1, 0, {}}, 1000);
    Flash.LoadImage(std::vector<uint8_t>(Flash.Size(), 0x00).data(), Flash.Size());
    // With the part's smallest erase (the MX25L6405D has only D8).
    const TEraseType& Smallest = Flash.Part().SmallestErase();
    const auto ErasedAt = [&](uint64_t Address) {
        Bus.Command(0x06);
        Bus.Command(Smallest.Opcode, {uint8_t(Address >> 16), uint8_t(Address >> 8), uint8_t(Address)});
        Bus.WaitReady(3000);
        return Flash.Memory()[Address] == 0xFF;
    };
    if (Case.Length != 0) {
        EXPECT_FALSE(ErasedAt(Case.Start)) << "the first protected block";
        EXPECT_FALSE(ErasedAt(uint64_t(Case.Start) + Case.Length - 1)) << "the last";
    }
    if (Case.Start > 0) {
        EXPECT_TRUE(ErasedAt(Case.Start - 1)) << "the block below";
    }
    if (uint64_t(Case.Start) + Case.Length < Flash.Size()) {
        EXPECT_TRUE(ErasedAt(uint64_t(Case.Start) + Case.Length)) << "the block above";
    }
}

constexpr uint32_t KiB = 1024;
constexpr uint32_t MiB = 1024 * KiB;

INSTANTIATE_TEST_SUITE_P(Flash, FlashPartProtection,
    ::testing::Values(TProtectionCase{"MX25L6405D", 0x04, 8 * MiB - 128 * KiB, 128 * KiB},
        // Bit 5 is BP3: with it set, the whole chip.
        TProtectionCase{"MX25L6405D", 0x24, 0, 8 * MiB},
        TProtectionCase{"MX25L6405D", 0x18, 8 * MiB - 4 * MiB, 4 * MiB},
        TProtectionCase{"MX25L6405D", 0x1C, 0, 8 * MiB}, TProtectionCase{"MX25L6406E", 0x28, 0, 8 * MiB},
        TProtectionCase{"MX25L3206E", 0x24, 0, 4 * MiB},
        TProtectionCase{"MX25L3206E", 0x0C, 4 * MiB - 256 * KiB, 256 * KiB},
        // Three BP bits: bit 5 protects nothing on the MX25L8005.
        TProtectionCase{"MX25L8005", 0x20, 0, 0}, TProtectionCase{"MX25L8005", 0x1C, 0, 1 * MiB},
        TProtectionCase{"EN25QH128", 0x04, 16 * MiB - 256 * KiB, 256 * KiB},
        TProtectionCase{"EN25QH128", 0x24, 0, 256 * KiB},
        TProtectionCase{"EN25QH32", 0x08, 4 * MiB - 128 * KiB, 128 * KiB}),
    [](const ::testing::TestParamInfo<TProtectionCase>& Info) {
        char Name[32];
        std::snprintf(Name, sizeof Name, "%s_%02X", Info.param.Part, Info.param.Sr1);
        return std::string(Name);
    });

std::vector<uint8_t> RealSfdp(const char* File)
{
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/fuzz/Sfdp/" + File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Parts sharing an ID told apart by the real chips' SFDP: the MX25L25635E
// and F by the F's 4-4-4 read, so the E is never sent 4-byte opcodes.
TEST_F(FlashPartFacts, SharedIdsAreToldApartByWhatTheChipAnswers)
{
    const struct {
        const char* Part;
        const char* Sfdp;
        const char* Known;
        TFourByteMethod FourByte;
    } Cases[] = {
        {"MX25L25635E", "real-mx25l25635e.bin", "Macronix MX25L25635E", TFourByteMethod::EnterExit},
        {"MX25L25635F", "real-mx25l25635f.bin", "Macronix MX25L25635F", TFourByteMethod::Opcodes},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Part);
        Become(Case.Part);
        Flash.AnswerSfdp(RealSfdp(Case.Sfdp));
        TFlashBus Bus(Session);
        const TFlashChip Chip = IdentifyFlashChip(Bus, "");
        EXPECT_FALSE(Chip.Ambiguous);
        EXPECT_EQ(Chip.Name(), Case.Known);
        EXPECT_EQ(Chip.Part.FourByte, Case.FourByte);
    }
}

// Corrected erase rows: the erases each plans with, as its own SFDP says,
// and what 52 does on each.
TEST_F(FlashPartFacts, CorrectedRowsEraseWhatTheirChipsErase)
{
    const struct {
        const char* Part;
        std::vector<std::pair<uint32_t, uint8_t>> Erases;
        uint32_t PageSize;
        long ErasedBy52; // at 0x8000
    } Cases[] = {
        // 52 is a second 64 KiB erase on the MX25L1606E and MX25L3206E, not
        // listed by their SFDP and never planned with.
        {"MX25L1606E", {{4 * KiB, 0x20}, {64 * KiB, 0xD8}}, 256, 64 * KiB},
        {"MX25L3206E", {{4 * KiB, 0x20}, {64 * KiB, 0xD8}}, 256, 64 * KiB},
        {"EN25QH32", {{4 * KiB, 0x20}, {64 * KiB, 0xD8}}, 256, 0},
        {"EN25QH64", {{4 * KiB, 0x20}, {64 * KiB, 0xD8}}, 256, 0},
        {"S25FL128S0", {{256 * KiB, 0xD8}}, 512, 0},
        {"S25FL128S1", {{64 * KiB, 0xD8}}, 256, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Part);
        Become(Case.Part);
        std::vector<std::pair<uint32_t, uint8_t>> Erases;
        for (const TEraseType& Type : Flash.Part().EraseTypes())
            Erases.emplace_back(Type.Size, Type.Opcode);
        EXPECT_EQ(Erases, Case.Erases);
        EXPECT_EQ(Flash.Part().PageSize, Case.PageSize);
        Flash.LoadImage(std::vector<uint8_t>(Flash.Size(), 0x00).data(), Flash.Size());
        TFlashBus Bus(Session);
        Bus.Command(0x06);
        Bus.Command(0x52, {0, 0x80, 0});
        Bus.WaitReady(3000);
        EXPECT_EQ(std::count(Flash.Memory().begin(), Flash.Memory().end(), 0xFF), Case.ErasedBy52);
        if (Case.ErasedBy52) {
            EXPECT_EQ(Flash.Memory()[0], 0xFF) << "the 64 KiB block from 0";
        }
    }
}

} // namespace

namespace {

// A chip whose SFDP disagrees with the table on its size or erases (a
// misreported density, a clone): only what both say is used, and said; the
// table's word is taken where the part is named.
TEST_F(FlashPartFacts, WhereTheTableAndTheSfdpDisagreeOnlyWhatBothSayIsUsed)
{
    Become("GD25Q64");
    TFlashPart Told = Flash.Part();
    Told.Size = 2 * MiB; // as a clone reports 16 Mbit
    Told.Erases = {TEraseType{4 * KiB, 0x20, 50, 300}, TEraseType{64 * KiB, 0xD8, 250, 1200}, {}, {}};
    Flash.AnswerSfdp(BuildSfdp(Told));
    TFlashBus Bus(Session);
    const TFlashChip Chip = IdentifyFlashChip(Bus, "");
    EXPECT_EQ(Chip.Part.Size, 2 * MiB);
    ASSERT_EQ(Chip.Part.EraseTypes().size(), 2u) << "no 32 KiB erase: the SFDP names none";
    EXPECT_EQ(Chip.Part.EraseTypes()[1].Size, 64 * KiB);
    EXPECT_NE(Chip.Disagreement.find("its SFDP gives 2 MiB where the table's GD25Q64 has 8 MiB: only the first 2 MiB "
                                     "is used"),
        std::string::npos)
        << Chip.Disagreement;
    EXPECT_TRUE(Chip.RefusesChange().empty());
    EXPECT_EQ(IdentifyFlashChip(Bus, "GD25Q64").Part.Size, 8 * MiB) << "named, the table's word";

    // Where the part has an erase map, what is kept keeps its map: with the
    // SST26's 8 KiB erase left out, D8 is no erase at all in its outer 32 KiB.
    Become("SST26VF064B");
    TFlashPart Sst26 = Flash.Part();
    Sst26.KeepEraseTypes(0b1101);
    Flash.AnswerSfdp(BuildSfdp(Sst26));
    const TFlashChip Mapped = IdentifyFlashChip(Bus, "");
    ASSERT_EQ(Mapped.Part.EraseTypes().size(), 3u);
    EXPECT_EQ(Mapped.Part.EraseTypeAt(0xD8, 0x2000), nullptr);
    ASSERT_NE(Mapped.Part.EraseTypeAt(0xD8, 0x9000), nullptr);
    EXPECT_EQ(Mapped.Part.EraseTypeAt(0xD8, 0x9000)->Size, 32 * KiB);

    Become("GD25Q64");
    Told.Erases = {TEraseType{256 * KiB, 0xD8, 250, 1200}, {}, {}, {}};
    Flash.AnswerSfdp(BuildSfdp(Told));
    const TFlashChip None = IdentifyFlashChip(Bus, "");
    EXPECT_NE(
        None.RefusesChange().find("they agree on none: name the part with --flash-chip GD25Q64"), std::string::npos)
        << None.RefusesChange();
}

} // namespace

namespace {

// The rows corrected from their datasheets plan with their own erases (the
// AT26DF041's 256 B, 2 KiB and 4 KiB; the EN25F05/F10's 32 KiB D8; the
// M45PE16's page erase and no 4 KiB one; the MX25L1605's 64 KiB 20), and
// the bench's chip then holds the data with every other byte kept.
TEST_F(FlashPartFacts, CorrectedRowsPlanWithTheirOwnErases)
{
    struct TErase {
        uint32_t Address;
        uint32_t Size;
        uint8_t Opcode;
        bool operator==(const TErase&) const = default;
    };
    const struct {
        const char* Part;
        uint32_t Offset;
        uint32_t Length;
        std::vector<TErase> Erases;
    } Cases[] = {
        {"AT26DF041", 0x1100, 256, {{0x1100, 256, 0x81}}},
        {"AT26DF041", 0x800, 2 * KiB, {{0x800, 2 * KiB, 0x50}}},
        {"AT26DF041", 0x3000, 4 * KiB, {{0x3000, 4 * KiB, 0x20}}},
        {"EN25F05", 0x8000, 32 * KiB, {{0x8000, 32 * KiB, 0xD8}}},
        {"EN25F10", 0x10000, 36 * KiB, {{0x10000, 32 * KiB, 0xD8}, {0x18000, 4 * KiB, 0x20}}},
        {"M45PE16", 0x100, 256, {{0x100, 256, 0xDB}}},
        {"M45PE16", 0x10000, 64 * KiB, {{0x10000, 64 * KiB, 0xD8}}},
        {"MX25L1605", 0x3000, 4 * KiB, {{0, 64 * KiB, 0x20}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Part) + " at " + std::to_string(Case.Offset));
        Become(Case.Part);
        std::vector<uint8_t> Image = FillRandom();
        std::vector<uint8_t> Data(Case.Length);
        std::mt19937 Generator(Case.Offset);
        for (uint8_t& Byte : Data)
            Byte = static_cast<uint8_t>(Generator());
        TFlashBus Bus(Session);
        TFlashProgrammer Programmer(Session, IdentifyFlashChip(Bus, Case.Part), 3000);
        const TFlashPlan Plan = Programmer.PlanWrite({{Case.Offset, Data}});
        std::vector<TErase> Erases;
        for (const TPlannedErase& Erase : Plan.Erases)
            Erases.push_back({Erase.Address, Erase.Size, Erase.Opcode});
        EXPECT_EQ(Erases, Case.Erases);
        Programmer.ClearProtectionInTheWay(Plan, false);
        Programmer.Execute(Plan);
        EXPECT_EQ(Programmer.Verify(Case.Offset, Data), std::nullopt);
        Programmer.Finish();
        std::copy(Data.begin(), Data.end(), Image.begin() + Case.Offset);
        EXPECT_TRUE(Flash.Memory() == Image) << "a byte outside the data changed";
    }
}

// The whole M45PE16 given: no chip erase (it has none), every sector D8.
TEST_F(FlashPartFacts, APartWithoutAChipEraseIsErasedBySectors)
{
    Become("M45PE16");
    FillRandom();
    TFlashBus Bus(Session);
    TFlashProgrammer Programmer(Session, IdentifyFlashChip(Bus, ""), 3000);
    const std::vector<uint8_t> Data(2 * MiB, 0x5A);
    const TFlashPlan Plan = Programmer.PlanWrite({{0, Data}});
    ASSERT_EQ(Plan.Erases.size(), 32u);
    EXPECT_TRUE(std::all_of(Plan.Erases.begin(), Plan.Erases.end(),
        [](const TPlannedErase& Erase) { return !Erase.Chip && Erase.Opcode == 0xD8; }));
    Programmer.Execute(Plan);
    EXPECT_EQ(Programmer.Verify(0, Data), std::nullopt);
    Programmer.Finish();
}

// An ID two parts answer: told apart by what the chip answers (its SFDP,
// its basic table's revision, its having none), taken as one where they
// behave alike, refused until named where nothing tells them apart.
TEST_F(FlashPartFacts, SharedIdsAreSaidAndToldApartOrRefused)
{
    const struct {
        const char* Bench;
        const char* Known; // "" where refused
        TFourByteMethod FourByte;
    } Cases[] = {
        {"W25Q256FV", "Winbond W25Q256FV", TFourByteMethod::EnterExit},
        {"W25Q256JV", "Winbond W25Q256JV", TFourByteMethod::Opcodes},
        {"M45PE16", "Micron M45PE16", TFourByteMethod::None},
        {"XM25QH16C", "XMC XM25QH16C", TFourByteMethod::None},
        {"AT25DF081", "Adesto AT25DF081 or AT25DL081", TFourByteMethod::None},
        {"MX25L1606E", "Macronix MX25L1606E", TFourByteMethod::None},
        {"MX25L1605", "", TFourByteMethod::None},
        {"MX25L1605D", "", TFourByteMethod::None},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Bench);
        Become(Case.Bench);
        TFlashBus Bus(Session);
        const TFlashChip Chip = IdentifyFlashChip(Bus, "");
        EXPECT_GT(FlashPartsWithId(Chip.Id).size(), 1u) << "the ID is shared";
        if (*Case.Known) {
            EXPECT_FALSE(Chip.Ambiguous);
            EXPECT_EQ(Chip.Name(), Case.Known);
            EXPECT_EQ(Chip.Part.FourByte, Case.FourByte);
            EXPECT_EQ(Chip.RefusesChange(), "");
        } else {
            EXPECT_TRUE(Chip.Ambiguous);
            EXPECT_EQ(Chip.RefusesChange(),
                "the ID C2 20 15 is answered by the MX25L1605D and the MX25L1605, which behave differently, and "
                "nothing tells them apart: name the chip with --flash-chip MX25L1605D (or another of them)");
            EXPECT_EQ(IdentifyFlashChip(Bus, Case.Bench).Part.Name, std::string(Case.Bench));
        }
    }
}

// The W25Q128RV's and the ZD25Q128C's SFDP misstate their density (8 and 2
// MiB; the ZD25Q128C's a JESD216 1.0 table): both are used at their real 16
// MiB, said, and written to their last byte; the same sizes from another ID
// are still taken as the smaller.
TEST_F(FlashPartFacts, KnownSfdpDensityErrataAreMendedByTheId)
{
    const struct {
        const char* Bench;
        uint32_t SfdpSize;
        uint8_t Minor;
        uint32_t Used;
        const char* Said;
    } Cases[] = {
        {"W25Q128JV", 2 * MiB, 0, 16 * MiB,
            "its SFDP gives 2 MiB for the EF4018's 16 MiB (the Zetta ZD25Q128C, a clone answering Winbond's ID, "
            "misstates it): the real 16 MiB is used"},
        {"W25Q128JV", 8 * MiB, 6, 16 * MiB,
            "its SFDP gives 8 MiB for the EF4018's 16 MiB (the Winbond W25Q128RV misstates it): the real 16 MiB is "
            "used"},
        {"GD25Q128", 8 * MiB, 6, 8 * MiB, "its SFDP gives 8 MiB where the table's GD25Q128 has 16 MiB"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Bench) + " " + std::to_string(Case.SfdpSize));
        Become(Case.Bench);
        TFlashPart Told = Flash.Part();
        Told.Size = Case.SfdpSize;
        Told.SfdpMinor = Case.Minor;
        Flash.AnswerSfdp(BuildSfdp(Told));
        TFlashBus Bus(Session);
        const TFlashChip Chip = IdentifyFlashChip(Bus, "");
        EXPECT_EQ(Chip.Part.Size, Case.Used);
        EXPECT_NE(Chip.Disagreement.find(Case.Said), std::string::npos) << Chip.Disagreement;
        EXPECT_EQ(Chip.RefusesChange(), "");
        if (Case.Used == 16 * MiB) {
            const std::vector<uint8_t> Data = {1, 2, 3, 4};
            Write(16 * MiB - 4, Data);
            EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Flash.Memory().end() - 4));
        }
    }
}

} // namespace
