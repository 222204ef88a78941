// Nothing lost when a write is cut short: the case, a 100-byte file
// written into a 4 KiB sector full of data, with the adapter lost at each
// OUT transfer in turn, and stopped by a signal at each. Either nothing was
// erased, or the recovery file holds what the erased block held and "flash
// restore" puts the chip back exactly as it was; a stop finishes the block
// under way.
#include "flash/FlashRecovery.h"
#include "adapters/Ch341a.h"
#include "chips/FlashParts.h"
#include "cli/Cli.h"
#include "port/StopSignals.h"
#include "support/AdapterRig.h"
#include "support/RandomData.h"
#include "support/StoppingLink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TDevice = TSimulatedBench::TDevice;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> FileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The data lies 16 bytes into the sector at 0x10000 and ends at 0x10073, so one 4 KiB erase covers
// it. The command lines below spell the same offset as text and must change with it.
constexpr uint32_t Offset = 0x10010;

class FlashRecovery : public ::testing::TestWithParam<TAdapterKind> {
protected:
    // The process number in the folder's name keeps test processes running side by side out of
    // each other's files. The stream that writes the data file is a temporary, closed at the end
    // of its statement, so the file is complete before a test reads it.
    FlashRecovery()
        : Folder(std::filesystem::temp_directory_path() / ("korvane-recovery-" + std::to_string(::getpid())))
        , Old(RandomData(1u << 20, 1))
        , Data(RandomData(100, 2))
    {
        std::filesystem::create_directories(Folder);
        std::ofstream(At("data.bin"), std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 100);
    }
    ~FlashRecovery() override { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }
    // The chip as a finished write must leave it: the 100 new bytes, with the old ones kept on
    // both sides.
    std::vector<uint8_t> Written() const
    {
        std::vector<uint8_t> After = Old;
        std::copy(Data.begin(), Data.end(), After.begin() + Offset);
        return After;
    }
    // Gives back the exit code, and what went to the error stream if the caller asks for it.
    // Standard output is dropped.
    static int Run(TAdapterRig& Rig, const std::vector<std::string>& Arguments, std::string* Said = nullptr)
    {
        std::ostringstream Out, Err;
        const int Code = RunCliOnPort(*Rig.Backend, Rig.Clock(), Arguments, Out, Err);
        if (Said)
            *Said = Err.str();
        return Code;
    }

    std::filesystem::path Folder;
    std::vector<uint8_t> Old;
    std::vector<uint8_t> Data;
};

TEST_P(FlashRecovery, AWriteCutAtEveryTransferLosesNothing)
{
    bool Finished = false;
    unsigned Erased = 0;
    // The loss moves one transfer later on each round until a write gets through, so the cuts fall
    // before, during and after the erase. The limit of 400 ends the loop should no write ever
    // succeed.
    for (uint64_t Transfer = 1; !Finished && Transfer < 400; ++Transfer) {
        SCOPED_TRACE("lost at transfer " + std::to_string(Transfer));
        // A file left by the round before would pass the check that this round kept the sector.
        std::filesystem::remove(At("data.bin.recovery"));
        TAdapterRig Rig(GetParam(), {TAdapterFault::TKind::LostAtTransfer, 0, Transfer});
        Rig.Sim.Pin(TDevice::SpiFlash);
        Rig.Sim.Flash.LoadImage(Old.data(), Old.size());
        std::string Said;
        const int Code = Run(Rig, {"flash", "write", At("data.bin"), "--offset", "0x10010"}, &Said);
        // Success means the loss was set beyond the last transfer the write needs, so later rounds
        // would show nothing new.
        if (Code == 0) {
            Finished = true;
            EXPECT_EQ(Rig.Sim.Flash.Memory(), Written());
            continue;
        }
        ASSERT_EQ(Code, 3) << Said;
        const std::vector<uint8_t> Cut = Rig.Sim.Flash.Memory();
        if (Cut == Old)
            continue; // nothing was changed yet, or it was all put back
        ++Erased;
        ASSERT_TRUE(std::filesystem::exists(At("data.bin.recovery"))) << "the sector changed and nothing kept it";
        // The cut can also fall once the new data is completely in place. The warning is not
        // demanded then, but the recovery file is, and it must still bring the old contents back.
        if (Cut != Written()) {
            EXPECT_NE(Said.find("1 erased block may not hold what it must (0x010000..0x010FFF)"), std::string::npos)
                << Said;
            EXPECT_NE(
                Said.find("korvane-cli flash restore " + At("data.bin.recovery") + " puts it back"), std::string::npos)
                << Said;
        }
        const TFlashRecovery Recovery = ParseRecovery(FileBytes(At("data.bin.recovery")));
        // The data touches a single sector, so one block is kept, and it starts at the sector and
        // not at the data.
        ASSERT_EQ(Recovery.Blocks.size(), 1u);
        EXPECT_EQ(Recovery.Blocks[0].Address, 0x10000u);

        // The chip on a healthy adapter again, as the user plugs it back.
        TAdapterRig Healthy(GetParam());
        Healthy.Sim.Pin(TDevice::SpiFlash);
        // The healthy rig is a new simulation, so the damaged contents are carried over before the
        // restore runs on them.
        Healthy.Sim.Flash.LoadImage(Cut.data(), Cut.size());
        ASSERT_EQ(Run(Healthy, {"flash", "restore", At("data.bin.recovery")}, &Said), 0) << Said;
        EXPECT_EQ(Healthy.Sim.Flash.Memory(), Old) << "the restore did not bring back what was there";
    }
    EXPECT_TRUE(Finished) << "the write never got through";
    // Without this the test would also pass if no round had reached the part that checks the
    // recovery file.
    EXPECT_GT(Erased, 0u) << "no cut fell after the erase";
}

TEST(FlashStopped, AtEveryTransferTheChipHoldsTheOldOrTheWholeNew)
{
    const std::string Folder
        = (std::filesystem::temp_directory_path() / ("korvane-stop-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(Folder);
    const std::vector<uint8_t> Old = RandomData(1u << 20, 1), Data = RandomData(100, 2);
    std::ofstream(Folder + "/data.bin", std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 100);
    std::vector<uint8_t> New = Old;
    std::copy(Data.begin(), Data.end(), New.begin() + Offset);
    for (uint64_t At = 1; At < 40; ++At) {
        SCOPED_TRACE("stopped at transfer " + std::to_string(At));
        std::filesystem::remove(Folder + "/data.bin.recovery");
        // Signal handlers belong to the whole process, so each stopped write runs in a child of
        // its own and the test runner keeps its handlers.
        const pid_t Child = fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            // The handlers must be in place before the write starts, or the signal would end the
            // child in the middle of a sector.
            CatchStopSignals();
            TSimulatedBench Sim;
            Sim.Pin(TDevice::SpiFlash);
            Sim.Flash.LoadImage(Old.data(), Old.size());
            auto Model = std::make_unique<TCh341aModel>(Sim);
            // Taken before the model is moved into the link. The move hands over the pointer and
            // leaves the object where it is, so the reference holds as long as Backend does.
            TCh341aModel& Seen = *Model;
            TCh341aBackend Backend(std::make_unique<TStoppingLink>(std::move(Model), At));
            std::ostringstream Out, Err;
            const int Code = RunCliOnPort(
                Backend, Seen.Bench.Clock(), {"flash", "write", Folder + "/data.bin", "--offset", "0x10010"}, Out, Err);
            const bool Whole = Sim.Flash.Memory() == Old || Sim.Flash.Memory() == New;
            // The child reports through its exit status alone, since failures noted in its copy of
            // the test framework would not reach the parent. 130 is 128 plus the number of SIGINT,
            // the usual code for an interrupted command. _exit skips the exit handlers and
            // buffered output inherited from the parent.
            _exit((Code == 0 || Code == 130) && Whole ? 0 : 1);
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        // A child killed by the signal instead of catching it has no exit status, and fails here.
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 0) << "a half-written sector, or not exit 0 or 130";
    }
    std::filesystem::remove_all(Folder);
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashRecovery, ::testing::Values(TAdapterKind::Ch341a, TAdapterKind::Ftdi),
    [](const ::testing::TestParamInfo<TAdapterKind>& Info) { return std::string(AdapterName(Info.param)); });

// Made written where "flash restore" can be given it, named for the test.
std::string WrittenRecovery(const TFlashRecovery& Made, const std::string& Name)
{
    // The caller removes the file. Name and process number together keep tests and parallel runs
    // from sharing one.
    const std::string Path
        = (std::filesystem::temp_directory_path() / ("korvane-" + Name + "-" + std::to_string(getpid()) + ".recovery"))
              .string();
    const std::vector<uint8_t> Bytes = RecoveryBytes(Made);
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return Path;
}

// A recovery file holds whole erase blocks in address order, as a write keeps
// them; anything else no write could have made, and "flash restore" refuses
// it at once (exit 2), the chip untouched.
using TMadeBlocks = std::vector<std::pair<uint32_t, uint32_t>>; // address, length

// The blocks are made when the case runs: every process of the suite builds
// this table at start.
struct TMadeRecovery {
    const char* Name;
    // A plain function pointer, which a lambda converts to as long as it captures nothing.
    TMadeBlocks (*Blocks)();
    const char* Part;
    // A piece of the error text that must appear, so that a refusal for some other reason does not
    // pass.
    const char* Says;
};

class FlashRecoveryRefused : public ::testing::TestWithParam<TMadeRecovery> { };

TEST_P(FlashRecoveryRefused, WhatNoWriteKeepsIsRefused)
{
    const TMadeRecovery& Case = GetParam();
    const TFlashPart& Part = *FlashPartNamed(Case.Part);
    // The ID and size are those of the part on the bench, which leaves the blocks as the thing to
    // refuse.
    TFlashRecovery Made{Part.Id, Part.Size, {}};
    for (const auto& [Address, Length] : Case.Blocks())
        Made.Blocks.push_back({Address, std::vector<uint8_t>(Length, 0x5A)});
    const std::string Path = WrittenRecovery(Made, "refused");
    TSimulatedBench Sim;
    Sim.Flash.SetPart(Part);
    const std::vector<uint8_t> Before = Sim.Flash.Memory();
    std::ostringstream Out, Err;
    EXPECT_EQ(RunCliOnBench(Sim, {"--flash-chip", Case.Part, "flash", "restore", Path}, Out, Err), 2) << Err.str();
    EXPECT_NE(Err.str().find(Case.Says), std::string::npos) << Err.str();
    EXPECT_EQ(Sim.Flash.Memory(), Before);
    // 0x02 is page program. Counting it shows that no programming was tried, even one that would
    // have left the memory the same.
    EXPECT_EQ(Sim.Flash.CommandsHeard(0x02), 0u);
    std::filesystem::remove(Path);
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashRecoveryRefused,
    ::testing::Values(TMadeRecovery{"Overlapping",
                          [] {
                              // Block 1 runs to 0x1FFF and block 2 starts inside it, at 0x1000.
                              // The messages number blocks from 1.
                              return TMadeBlocks{{0x0000, 0x2000}, {0x1000, 0x1000}};
                          },
                          "W25Q80DV", "block 2 lies before the end of block 1"},
        TMadeRecovery{"OutOfOrder",
            [] {
                // These two blocks do not overlap and would be in order the other way round; here
                // block 2 starts at 0x1000, before block 1 ends at 0x3000.
                return TMadeBlocks{{0x2000, 0x1000}, {0x1000, 0x1000}};
            },
            "W25Q80DV", "block 2 lies before the end of block 1"},
        TMadeRecovery{"EmptyAtTheChipsEnd",
            [] {
                // 0xFFFFF is the last byte of the 1 MiB chip. A block of no length there neither
                // overlaps another nor passes the end, so it has to be refused for being empty.
                return TMadeBlocks{{0x1000, 0x1000}, {0xFFFFF, 0}};
            },
            "W25Q80DV", "block 2 is empty"},
        TMadeRecovery{"NotAligned",
            [] {
                // The length is right for a 4 KiB erase, but 2048 is not a multiple of 4096, so no
                // erase starts there.
                return TMadeBlocks{{0x0800, 0x1000}};
            },
            "W25Q80DV", "block 1 (4096 bytes at 2048) is no erase block"},
        TMadeRecovery{"AMillionBytesOneByOne",
            [] {
                // The blocks are in order, do not overlap and fit in the chip, so their size is
                // what condemns them, and the message already names the first.
                TMadeBlocks Blocks;
                for (uint32_t Address = 0; Address < 1'000'000; ++Address)
                    Blocks.push_back({Address, 1});
                return Blocks;
            },
            "W25Q80DV", "block 1 holds 1 byte, which no erase of the W25Q80DV takes, so no write kept it"},
        TMadeRecovery{"ASizeThePartCannotErase",
            [] {
                // 32 KiB at a 32 KiB boundary, refused because the part's erases decide: the
                // M25P80 erases no less than 64 KiB.
                return TMadeBlocks{{0x8000, 0x8000}};
            },
            "M25P80", "block 1 holds 32 KiB, which no erase of the M25P80 takes"}),
    [](const ::testing::TestParamInfo<TMadeRecovery>& Info) { return std::string(Info.param.Name); });

// Blocks restored as one plan: the areas read once, erased and programmed
// block by block, each verified; not one whole write for each block.
TEST(FlashRestore, PutsBackEveryBlockInOnePass)
{
    const TFlashPart& Part = *FlashPartNamed("W25Q80DV");
    const std::vector<uint8_t> Old = RandomData(Part.Size, 31);
    TFlashRecovery Made{Part.Id, Part.Size, {}};
    // Sixteen blocks of 4 KiB side by side, in address order, filling the 64 KiB from 0x10000.
    for (uint32_t Address = 0x10000; Address < 0x20000; Address += 0x1000)
        Made.Blocks.push_back({Address, std::vector<uint8_t>(Old.begin() + Address, Old.begin() + Address + 0x1000)});
    const std::string Path = WrittenRecovery(Made, "pass");
    TSimulatedBench Sim;
    std::vector<uint8_t> Cut = Old;
    // The area is blank, as if a write had been cut after erasing it, so putting the old bytes
    // back just clears bits.
    std::fill(Cut.begin() + 0x10000, Cut.begin() + 0x20000, 0xFF);
    ASSERT_TRUE(Sim.Flash.LoadImage(Cut.data(), Cut.size()));
    std::ostringstream Out, Err;
    ASSERT_EQ(RunCliOnBench(Sim, {"flash", "restore", Path}, Out, Err), 0) << Err.str();
    EXPECT_EQ(Out.str(), "restored 16 blocks (65536 bytes) from " + Path + "\n");
    EXPECT_EQ(Sim.Flash.Memory(), Old);
    // Planning block by block would read the chip again for each one; 17 read commands in all show
    // that the blocks shared one plan.
    EXPECT_EQ(Sim.Flash.CommandsHeard(0x03), 1u + 16u) << "one read of the area to plan, one verify a block";
    EXPECT_EQ(Sim.Flash.CommandsHeard(0x20) + Sim.Flash.CommandsHeard(0xD8), 0u) << "no erase: the blocks were blank";
    std::filesystem::remove(Path);
}

} // namespace
