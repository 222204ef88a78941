#include "spi/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"
#include "support/BusProbe.h"
#include "support/ModelTap.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// The programmer against the bench's flash, chip enable resting high.
class FlashProgrammer : public ::testing::Test {
protected:
    FlashProgrammer()
    {
        Bench.Plug(&Flash);
        PortOut(Bench, DataPort, 0x0C);
    }
    static std::vector<uint8_t> Random(size_t Count, unsigned Seed)
    {
        std::mt19937 Generator(Seed);
        std::vector<uint8_t> Bytes(Count);
        for (uint8_t& Byte : Bytes)
            Byte = static_cast<uint8_t>(Generator());
        return Bytes;
    }
    void Fill(uint8_t Byte)
    {
        const std::vector<uint8_t> Image(TSpiFlash::Size, Byte);
        Flash.LoadImage(Image.data(), Image.size());
    }

    static constexpr uint32_t TimeoutMs = 3000;
    TBench Bench;
    TSpiFlash Flash;
    TSession Session{Bench, Bench.Clock()};
};

TEST_F(FlashProgrammer, ReadsTheIdAndKnowsCommonPartsOnly)
{
    const auto Id = FlashReadId(Session);
    EXPECT_EQ(Id, (std::array<uint8_t, 3>{0xEF, 0x40, 0x14}));
    const TFlashPart* Part = FindFlashPart(Id);
    ASSERT_NE(Part, nullptr);
    EXPECT_STREQ(Part->Name, "Winbond W25Q80");
    EXPECT_EQ(Part->Size, TSpiFlash::Size);
    EXPECT_EQ(FindFlashPart({0x12, 0x34, 0x56}), nullptr) << "an unknown ID is not guessed";
}

TEST_F(FlashProgrammer, WritesAcrossSectorsKeepingWhatTheyHeldAroundTheData)
{
    Fill(0x5A);
    const std::vector<uint8_t> Data = Random(10000, 1);
    const uint32_t Offset = 4096 - 100; // from the end of one sector over two more
    std::vector<uint32_t> Reported;
    FlashWrite(Session, Offset, Data, TimeoutMs, [&](uint32_t Done, uint32_t Total) {
        EXPECT_EQ(Total, Data.size());
        Reported.push_back(Done);
    });
    EXPECT_EQ(Reported, (std::vector<uint32_t>{100, 4196, 8292, 10000}));
    EXPECT_EQ(FlashRead(Session, Offset, uint32_t(Data.size())), Data);
    const auto& Memory = Flash.Memory();
    EXPECT_EQ(Memory[0], 0x5A) << "the first sector's bytes before the data came back";
    EXPECT_EQ(Memory[Offset - 1], 0x5A);
    EXPECT_EQ(Memory[Offset + Data.size()], 0x5A) << "and the last sector's after it";
    EXPECT_EQ(Memory[4 * 4096], 0x5A) << "the sector after was not touched";
    EXPECT_EQ(FlashVerify(Session, Offset, Data), std::nullopt);
}

// Watched on the wire: a sector erase (0x20) goes out only where a bit must
// rise; where bits only fall, pages are programmed as they are.
TEST_F(FlashProgrammer, ErasesOnlyWhereABitMustRise)
{
    TBusProbe Probe;
    TModelTap Tap(Flash, [&Probe](uint64_t TimeNs, uint8_t, uint8_t After) { Probe.LinesChanged(TimeNs, After); });
    Bench.Plug(&Tap);
    const auto Erases = [&Probe] {
        return std::count_if(Probe.Frames.begin(), Probe.Frames.end(),
            [](const TBusProbe::TFrame& Frame) { return !Frame.Bytes.empty() && Frame.Bytes[0].MsbFirst == 0x20; });
    };
    const std::vector<uint8_t> Data(256, 0x0F);
    FlashWrite(Session, 0x20000, Data, TimeoutMs);
    EXPECT_EQ(Erases(), 0) << "erased flash takes the data as it is";
    FlashWrite(Session, 0x20000, std::vector<uint8_t>(256, 0x03), TimeoutMs);
    EXPECT_EQ(Erases(), 0) << "0x0F to 0x03 only clears bits";
    FlashWrite(Session, 0x20000, Data, TimeoutMs);
    EXPECT_EQ(Erases(), 1) << "0x03 to 0x0F needs an erase";
    EXPECT_EQ(FlashRead(Session, 0x20000, 256), Data);
}

TEST_F(FlashProgrammer, VerifyNamesTheFirstDifferentAddress)
{
    const std::vector<uint8_t> Data = Random(9000, 2);
    FlashWrite(Session, 0x1000, Data, TimeoutMs);
    std::vector<uint8_t> Image = Flash.Memory();
    Image[0x1000 + 5000] ^= 0x10;
    Image[0x1000 + 7000] ^= 0x01;
    Flash.LoadImage(Image.data(), Image.size());
    EXPECT_EQ(FlashVerify(Session, 0x1000, Data), std::optional<uint32_t>(0x1000 + 5000));
}

TEST_F(FlashProgrammer, EraseSectorAndChipLeaveErasedBytes)
{
    Fill(0x00);
    FlashEraseSector(Session, 0x3000 + 17, TimeoutMs);
    EXPECT_EQ(Flash.Memory()[0x3000], 0xFF);
    EXPECT_EQ(Flash.Memory()[0x3FFF], 0xFF);
    EXPECT_EQ(Flash.Memory()[0x4000], 0x00);
    FlashEraseChip(Session, TimeoutMs);
    EXPECT_EQ(FlashRead(Session, TSpiFlash::Size - 4, 4), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(FlashReadStatus(Session) & TSpiFlash::StatusWriteEnabled, 0) << "the chip clears WEL when done";
}

// A chip that never leaves busy (SO stuck high: status reads FF) times out
// instead of hanging.
TEST_F(FlashProgrammer, AChipThatStaysBusyTimesOut)
{
    TBusProbe Stuck;
    Bench.Plug(&Stuck);
    EXPECT_THROW(FlashEraseChip(Session, 5), TFlashTimeout);
    EXPECT_THROW(FlashWrite(Session, 0, std::vector<uint8_t>(16, 0), 5), TFlashTimeout);
}

// A stop asked for between pieces of work: what was started is finished and
// counted, nothing after it begins. A sector a write erased always gets back
// what it held around the data.
TEST_F(FlashProgrammer, AStopEndsLongWorkBetweenPiecesAndSaysHowMuchWasDone)
{
    const std::vector<uint8_t> Data = Random(3 * 4096, 3);
    const auto StopAtLook
        = [this](int Look) { Session.SetStopQuery([Look, Asked = 0]() mutable { return ++Asked >= Look; }); };
    const struct {
        const char* Name;
        int StopAt;
        bool Written; // the data is on the chip before the work
        bool Writes; // the work writes the data at 0x800
        std::function<void()> Work;
        uint32_t Done;
    } Cases[] = {
        {"write, before the second sector", 2, false, true, [&] { FlashWrite(Session, 0x800, Data, TimeoutMs); },
            4096 - 0x800},
        {"write, before it began", 1, false, true, [&] { FlashWrite(Session, 0x800, Data, TimeoutMs); }, 0},
        {"read, after two chunks", 2, false, false,
            [&] { FlashReadInto(Session, 0, 5 * 4096, [](const uint8_t*, uint32_t) {}); }, 2 * 4096},
        {"verify, after one chunk", 1, true, false, [&] { FlashVerify(Session, 0x800, Data); }, 4096},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Fill(0x5A);
        if (Case.Written)
            FlashWrite(Session, 0x800, Data, TimeoutMs);
        const std::vector<uint8_t> Before = Flash.Memory();
        StopAtLook(Case.StopAt);
        try {
            Case.Work();
            ADD_FAILURE() << "not stopped";
        } catch (const TFlashStopped& Stop) {
            EXPECT_EQ(Stop.Done, Case.Done);
        }
        Session.SetStopQuery({});
        EXPECT_EQ(FlashReadStatus(Session) & TSpiFlash::StatusBusy, 0) << "nothing left running";
        std::vector<uint8_t> Expected = Before;
        if (Case.Writes)
            std::copy_n(Data.begin(), Case.Done, Expected.begin() + 0x800);
        EXPECT_EQ(Flash.Memory(), Expected) << "the data done is whole, the rest as it was";
    }
}

} // namespace
