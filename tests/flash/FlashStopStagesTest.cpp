// A stop signal at each stage of "flash write" says what happened at that
// stage, and no more: in the planning read nothing changed; during an erase
// the block is finished and every erased block holds its data; within a long
// block the block is named as lacking its data, with the whole command that
// puts it back; during the verify the chip holds the data. The flash image
// is left as it was, and the recovery file is kept only where a block lacks.
#include "cli/Cli.h"
#include "flash/FlashRecovery.h"
#include "sim/SimulatedBench.h"
#include "support/RandomData.h"
#include "support/ScratchFolder.h"
#include "support/SignalledCliRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr uint8_t OpRead = 0x03;
constexpr uint8_t OpPageProgram = 0x02;
constexpr uint8_t OpSectorErase = 0x20;

struct TStageCase {
    const char* Name;
    uint32_t Offset;
    uint32_t Length;
    uint8_t StopAt; // the opcode whose Nth command brings the signal
    unsigned Nth;
    const char* Says; // {file}, {recovery} and {image} filled in
    uint32_t Written; // bytes of the file in the chip from its start
    bool Kept; // the recovery file stays
};

std::vector<uint8_t> FileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void Put(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

std::string Filled(std::string Text, const std::string& Key, const std::string& Value)
{
    for (size_t At; (At = Text.find(Key)) != std::string::npos;)
        Text.replace(At, Key.size(), Value);
    return Text;
}

class FlashStopStages : public ::testing::TestWithParam<TStageCase>, protected TScratchFolder {
protected:
    FlashStopStages()
        : TScratchFolder("korvane-stages-")
    {
    }
};

TEST_P(FlashStopStages, SaysWhatThatStageLeftAndKeepsWhatMustBeKept)
{
    const TStageCase& Case = GetParam();
    const std::vector<uint8_t> Old = RandomData(1u << 20, 21), Data = RandomData(Case.Length, 22);
    Put(At("image.bin"), Old);
    Put(At("data.bin"), Data);
    const TSignalledCliRun Run = RunCliSignalledAt(
        {"--flash-image", At("image.bin"), "flash", "write", At("data.bin"), "--offset", std::to_string(Case.Offset)},
        Case.StopAt, Case.Nth, SIGINT,
        [](TSimulatedBench& Sim) { return std::string(Sim.Flash.Memory().begin(), Sim.Flash.Memory().end()); });
    ASSERT_TRUE(Run.Ended) << "the run crashed before it said what it did";

    EXPECT_EQ(Run.ExitCode, 130) << Run.Err;
    std::string Expected = Filled(Case.Says, "{file}", At("data.bin"));
    Expected = Filled(Expected, "{recovery}", At("data.bin.recovery"));
    Expected = Filled(Expected, "{image}", At("image.bin"));
    EXPECT_EQ(Run.Err,
        "korvane-cli: stopped by a signal " + Expected + "; the flash image " + At("image.bin")
            + " was left as it was\n");

    EXPECT_EQ(FileBytes(At("image.bin")), Old) << "a stopped run leaves the image as it was";
    std::vector<uint8_t> Chip = Old;
    std::copy_n(Data.begin(), Case.Written, Chip.begin() + Case.Offset);
    const std::vector<uint8_t> Cut(Run.Kept.begin(), Run.Kept.end());
    if (Case.Kept) {
        // The restore it names puts back what the block held, on the chip as
        // the stop left it.
        ASSERT_TRUE(std::filesystem::exists(At("data.bin.recovery")));
        EXPECT_NE(Cut, Old);
        TSimulatedBench Sim;
        ASSERT_TRUE(Sim.Flash.LoadImage(Cut.data(), Cut.size()));
        std::ostringstream Out, Err;
        EXPECT_EQ(RunCliOnBench(Sim, {"flash", "restore", At("data.bin.recovery")}, Out, Err), 0) << Err.str();
        EXPECT_TRUE(Sim.Flash.Memory() == Old);
    } else {
        EXPECT_FALSE(std::filesystem::exists(At("data.bin.recovery"))) << "every block holds its data: nothing kept";
        EXPECT_TRUE(Cut == Chip) << "the chip holds the old bytes and the written ones, nothing half";
    }
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashStopStages,
    ::testing::Values(
        TStageCase{"PlanningRead", 0x10000, 8192, OpRead, 1,
            "while reading the chip to plan the write (4096 of 8192 bytes read); nothing was changed", 0, false},
        TStageCase{"Erase", 0x10000, 8192, OpSectorErase, 1,
            "after writing 0x010000..0x010FFF (4096 of 8192 bytes of {file}); every block it erased holds its data",
            4096, false},
        TStageCase{"ProgramInALongBlock", 0x20000, 65536, OpPageProgram, 3,
            "after writing 0x020000..0x020FFF (4096 of 65536 bytes of {file}); the block 0x020000..0x02FFFF does not "
            "hold its data: what it held is in {recovery}; korvane-cli --flash-image {image} flash restore {recovery} "
            "puts it back",
            0, true},
        TStageCase{"Verify", 0x10000, 8192, OpRead, 2,
            "while verifying, after 4096 of 8192 bytes agreed; the write had ended, so the chip holds {file}", 8192,
            false}),
    [](const ::testing::TestParamInfo<TStageCase>& Info) { return std::string(Info.param.Name); });

} // namespace
