/*
 * Runs the flash programmer, and the functions that read, write, erase and verify in one call,
 * against a simulated chip, and judges them by the chip's memory, the frames on the wire or the
 * exception thrown. Test images go straight into the model, while the work under test goes through
 * the session and the bench's port. A programmer is given an identified chip, plans from what that
 * chip holds, then executes the plan. Some tests plug another device into the bench midway, so
 * what is identified or written before that step matters.
 */
#include "flash/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"
#include "support/BusProbe.h"
#include "support/FlashJobs.h"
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
    // Sets the model's memory directly, without a command on the bus, so no erase or program of
    // the test's own is involved.
    void Fill(uint8_t Byte)
    {
        const std::vector<uint8_t> Image(Flash.Size(), Byte);
        Flash.LoadImage(Image.data(), Image.size());
    }
    // Identification talks to whatever is plugged in at that moment, so call this while the real
    // flash model is on the bench.
    TFlashChip Chip()
    {
        TFlashBus Bus(Session);
        return IdentifyFlashChip(Bus, "");
    }

    static constexpr uint32_t TimeoutMs = 3000;
    TBench Bench;
    TSpiFlash Flash;
    // Built from Bench and its clock, so it must stay declared after Bench.
    TSession Session{Bench, Bench.Clock()};
};

TEST_F(FlashProgrammer, KnowsThePartByItsIdAndSfdp)
{
    const TFlashChip Known = Chip();
    EXPECT_EQ(Known.Id, (std::array<uint8_t, 3>{0xEF, 0x40, 0x14}));
    EXPECT_EQ(Known.Name(), "Winbond W25Q80DV");
    EXPECT_EQ(Known.Part.Size, Flash.Size());
    EXPECT_EQ(Known.KnownBy(), "the table and its SFDP");
    EXPECT_TRUE(FlashPartsWithId({0x12, 0x34, 0x56}).empty()) << "an unknown ID is not guessed";
}

TEST_F(FlashProgrammer, WritesAcrossSectorsKeepingWhatTheyHeldAroundTheData)
{
    Fill(0x5A);
    const std::vector<uint8_t> Data = Random(10000, 1);
    const uint32_t Offset = 4096 - 100; // from the end of one sector over two more
    std::vector<uint64_t> Reported;
    TFlashProgrammer Programmer(Session, Chip(), TimeoutMs);
    const TFlashPlan Plan = Programmer.PlanWrite({{Offset, Data}});
    Programmer.Execute(Plan, [&](uint64_t Done, uint64_t Total) {
        // Progress counts the whole sectors rewritten, not the bytes asked for. The data runs from
        // 3996 to 13996, which touches four sectors, so the total is 16384 and not 10000.
        EXPECT_EQ(Total, 4u * 4096);
        Reported.push_back(Done);
    });
    EXPECT_EQ(Reported.back(), 4u * 4096);
    EXPECT_TRUE(std::is_sorted(Reported.begin(), Reported.end()));
    EXPECT_EQ(ReadFlash(Session, Offset, uint32_t(Data.size())), Data);
    const auto& Memory = Flash.Memory();
    EXPECT_EQ(Memory[0], 0x5A) << "the first sector's bytes before the data came back";
    EXPECT_EQ(Memory[Offset - 1], 0x5A);
    EXPECT_EQ(Memory[Offset + Data.size()], 0x5A) << "and the last sector's after it";
    EXPECT_EQ(Memory[4 * 4096], 0x5A) << "the sector after was not touched";
    EXPECT_EQ(VerifyFlash(Session, Offset, Data), std::nullopt);
}

// Watched on the wire: a sector erase (0x20) goes out only where a bit must
// rise; where bits only fall, pages are programmed as they are.
TEST_F(FlashProgrammer, ErasesOnlyWhereABitMustRise)
{
    TBusProbe Probe;
    // The tap stands in front of the same flash, so the chip answers as before while the probe
    // collects the frames.
    TModelTap Tap(Flash, [&Probe](uint64_t TimeNs, uint8_t, uint8_t After) { Probe.LinesChanged(TimeNs, After); });
    Bench.Plug(&Tap);
    const auto Erases = [&Probe] {
        // The opcode is the first byte of a frame. Looking there alone keeps a 0x20 among address
        // or data bytes from counting, and the check for an empty frame must come before the
        // index.
        return std::count_if(Probe.Frames.begin(), Probe.Frames.end(),
            [](const TBusProbe::TFrame& Frame) { return !Frame.Bytes.empty() && Frame.Bytes[0].MsbFirst == 0x20; });
    };
    const std::vector<uint8_t> Data(256, 0x0F);
    WriteFlash(Session, 0x20000, Data, TimeoutMs);
    EXPECT_EQ(Erases(), 0) << "erased flash takes the data as it is";
    WriteFlash(Session, 0x20000, std::vector<uint8_t>(256, 0x03), TimeoutMs);
    EXPECT_EQ(Erases(), 0) << "0x0F to 0x03 only clears bits";
    WriteFlash(Session, 0x20000, Data, TimeoutMs);
    // The count runs from the start of the test, so 1 here means that the third write alone
    // erased. Going from 0x03 to 0x0F raises bits 2 and 3, which programming cannot do.
    EXPECT_EQ(Erases(), 1) << "0x03 to 0x0F needs an erase";
    EXPECT_EQ(ReadFlash(Session, 0x20000, 256), Data);
}

TEST_F(FlashProgrammer, VerifyNamesTheFirstDifferentAddress)
{
    const std::vector<uint8_t> Data = Random(9000, 2);
    WriteFlash(Session, 0x1000, Data, TimeoutMs);
    std::vector<uint8_t> Image = Flash.Memory();
    // Two bytes are changed so that the answer shows which one is found: 9096 is the first, while
    // a verify that kept the last would say 11096. The XOR makes sure that both really differ.
    Image[0x1000 + 5000] ^= 0x10;
    Image[0x1000 + 7000] ^= 0x01;
    Flash.LoadImage(Image.data(), Image.size());
    EXPECT_EQ(VerifyFlash(Session, 0x1000, Data), std::optional<uint32_t>(0x1000 + 5000));
}

TEST_F(FlashProgrammer, EraseSectorAndChipLeaveErasedBytes)
{
    Fill(0x00);
    // One byte in the middle of a sector erases the sector around it, 0x3000 to 0x3FFF, and the
    // byte at 0x4000 must keep its 0x00.
    EraseFlash(Session, 0x3000 + 17, 1, TimeoutMs);
    EXPECT_EQ(Flash.Memory()[0x3000], 0xFF);
    EXPECT_EQ(Flash.Memory()[0x3FFF], 0xFF);
    EXPECT_EQ(Flash.Memory()[0x4000], 0x00);
    EraseFlash(Session, 0, Flash.Size(), TimeoutMs);
    EXPECT_EQ(ReadFlash(Session, Flash.Size() - 4, 4), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(ReadFlashStatus(Session) & TSpiFlash::StatusWriteEnabled, 0) << "the chip clears WEL when done";
}

// A chip that never leaves busy (SO stuck high: status reads FF) times out
// instead of hanging.
TEST_F(FlashProgrammer, AChipThatStaysBusyTimesOut)
{
    // Identified before the stuck probe takes the flash's place, since nothing could be identified
    // afterwards.
    const TFlashChip Known = Chip();
    TBusProbe Stuck;
    Bench.Plug(&Stuck);
    TFlashProgrammer Programmer(Session, Known, 5);
    // The whole chip and a single sector are tried in turn, because both waits have to give up
    // after the 5 ms allowed.
    EXPECT_THROW(Programmer.Execute(PlanErase(Known.Part, 0, Known.Part.Size)), TFlashTimeout);
    EXPECT_THROW(Programmer.Execute(PlanErase(Known.Part, 0, 1)), TFlashTimeout);
}

// A stop asked for between pieces of work: what was started is finished and
// counted, nothing after it begins. A sector a write erased always gets back
// what it held around the data.
TEST_F(FlashProgrammer, AStopEndsLongWorkBetweenPiecesAndSaysHowMuchWasDone)
{
    const std::vector<uint8_t> Data = Random(3 * 4096, 3);
    // Asked lives inside the query and starts at 0 each time one is made. The query says stop from
    // the given look onwards: with 2, the first look passes and the second stops.
    const auto StopAtLook
        = [this](int Look) { Session.SetStopQuery([Look, Asked = 0]() mutable { return ++Asked >= Look; }); };
    // A write looks before each sector, so stopping at look 1 leaves 0 bytes done and at look 2
    // one sector. Reading and verifying look after a chunk, so look 2 of the read comes with 8192
    // bytes done and look 1 of the verify with 4096.
    const struct {
        const char* Name;
        int StopAt;
        bool Written; // the data is on the chip before the work
        bool Writes; // the work writes the data at 0x800
        std::function<void(TFlashProgrammer&, const TFlashPlan&)> Work;
        uint64_t Done; // from the start of the work's area
    } Cases[] = {
        {"write, before the second sector", 2, false, true,
            [](TFlashProgrammer& P, const TFlashPlan& Plan) { P.Execute(Plan); }, 4096},
        {"write, before it began", 1, false, true, [](TFlashProgrammer& P, const TFlashPlan& Plan) { P.Execute(Plan); },
            0},
        {"read, after two chunks", 2, false, false,
            [](TFlashProgrammer& P, const TFlashPlan&) { P.ReadInto(0, 5 * 4096, [](const uint8_t*, uint32_t) {}); },
            2 * 4096},
        {"verify, after one chunk", 1, true, false,
            [&Data](TFlashProgrammer& P, const TFlashPlan&) { P.Verify(0x800, Data); }, 4096},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Fill(0x5A);
        // The verify must find matching data, or it would return the first difference instead of
        // reaching the stop.
        if (Case.Written)
            WriteFlash(Session, 0x800, Data, TimeoutMs);
        const std::vector<uint8_t> Before = Flash.Memory();
        TFlashProgrammer Programmer(Session, Chip(), TimeoutMs);
        const TFlashPlan Plan = Programmer.PlanWrite({{0x800, Data}});
        // Set after identifying and planning, so that looks taken during those steps do not use up
        // the count.
        StopAtLook(Case.StopAt);
        try {
            Case.Work(Programmer, Plan);
            ADD_FAILURE() << "not stopped";
        } catch (const TFlashStopped& Stop) {
            EXPECT_EQ(Stop.Done, Case.Done);
        }
        // Taken away before the status is read and before the next case begins, as the session is
        // shared by the cases.
        Session.SetStopQuery({});
        EXPECT_EQ(ReadFlashStatus(Session) & TSpiFlash::StatusBusy, 0) << "nothing left running";
        std::vector<uint8_t> Expected = Before;
        // Done counts from the start of the first sector, not from the data at 0x800. After 4096
        // bytes the sector holds 2048 old bytes and then the first 2048 of the data, which is what
        // the plan wants there.
        if (Case.Writes && Case.Done > 0)
            std::copy_n(Plan.WantedAt(0), Case.Done, Expected.begin());
        EXPECT_EQ(Flash.Memory(), Expected) << "the blocks done are whole, the rest as it was";
    }
}

} // namespace
