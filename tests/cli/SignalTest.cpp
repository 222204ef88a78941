// SIGINT, SIGTERM and SIGHUP stop every long command within a second: the
// piece of work under way is finished, the run says what was done and exits
// 130, and a flash image or output file is left as it was. (A write's every
// stage is in FlashStopStagesTest; this one is met in its planning read.)
#include "CliScratch.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct TStopCase {
    const char* Name;
    int Signal;
    std::vector<std::string> Arguments;
    const char* Says;
};

void PrintTo(const TStopCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class StopSignal : public TCliScratch, public ::testing::WithParamInterface<TStopCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 5));
        WriteFile("firmware.bin", RandomBytes(1 << 20, 6));
        WriteFile("out.bin", "an earlier run's output");
        mkfifo(At("silent.fifo").c_str(), 0644);
    }
};

// At access time 0 the bench keeps the wall clock's pace, so each of these
// runs for many seconds unless stopped.
TEST_P(StopSignal, EndsTheRunWithinASecondAndLeavesTheFilesAsTheyWere)
{
    const TStopCase& Case = GetParam();
    const auto Before = State();
    TChildProcess Cli(Command(Case.Arguments));
    // Running, its files checked and the port open, for half a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Cli.Running()) << "it ended before the signal: " << Cli.Wait(std::chrono::seconds(1)).Err;
    Cli.Signal(Case.Signal);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(Result.TimedOut) << "the signal did not stop it";
    EXPECT_LT(Result.Seconds, 1.0) << "it took too long to stop";
    EXPECT_EQ(Result.ExitCode, 130) << Result.Err;
    const auto Lines = TextLines(Result.Err);
    ASSERT_EQ(Lines.size(), 1u) << Result.Err;
    EXPECT_NE(Lines[0].find(Filled(Case.Says)), std::string::npos) << Lines[0];
    EXPECT_EQ(State(), Before);
}

#define WRITE_MIB "--access-time", "0", "--flash-image", "{dir}/image.bin", "flash", "write", "{dir}/firmware.bin"
#define READ_CHIP "--access-time", "0", "--flash-image", "{dir}/image.bin", "flash", "read", "{dir}/out.bin"
#define PLAY_FIFO "--access-time", "0", "decoder", "play", "{dir}/silent.fifo"

INSTANTIATE_TEST_SUITE_P(Cli, StopSignal,
    ::testing::Values(TStopCase{"WriteInterrupted", SIGINT, {WRITE_MIB},
                          "stopped by a signal while reading the chip to plan the write ("},
        TStopCase{"WriteTerminated", SIGTERM, {WRITE_MIB}, "the flash image {dir}/image.bin was left as it was"},
        TStopCase{"WriteHungUp", SIGHUP, {WRITE_MIB}, "bytes read); nothing was changed"},
        TStopCase{"ReadInterrupted", SIGINT, {READ_CHIP}, "{dir}/out.bin was not written"},
        TStopCase{"ReadTerminated", SIGTERM, {READ_CHIP}, "stopped by a signal after reading 0x000000.."},
        TStopCase{"VerifyInterrupted", SIGINT,
            {"--access-time", "0", "--flash-image", "{dir}/image.bin", "flash", "verify", "{dir}/image.bin"},
            "stopped by a signal while verifying"},
        TStopCase{"FifoWithoutWriterInterrupted", SIGINT, {PLAY_FIFO}, "while waiting for {dir}/silent.fifo"},
        TStopCase{"FifoWithoutWriterTerminated", SIGTERM, {PLAY_FIFO}, "nothing was sent"},
        TStopCase{"FifoWithoutWriterHungUp", SIGHUP, {PLAY_FIFO}, "nothing was sent"},
        TStopCase{"PluginFifoWithoutWriter", SIGINT,
            {"--access-time", "0", "decoder", "--chip", "vs1053", "load-plugin", "{dir}/silent.fifo"},
            "while reading {dir}/silent.fifo; nothing was sent"},
        TStopCase{"LargeReadInterrupted", SIGINT,
            {"--access-time", "0", "spi", "send", "03", "00", "00", "00", "R1000000"}, "stopped by a signal after"}),
    [](const ::testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Name); });

// A FIFO whose writer sent the start of a file and then fell silent: the
// player waits for more without spinning, and a signal stops it as "Stop"
// does, after what came.
TEST_F(StopSignal, PlaybackFromAStalledFifoStops)
{
    const std::string Mp3 = FileText(KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3");
    TChildProcess Cli(Command({"--json", "--access-time", "0", "decoder", "play", "{dir}/silent.fifo"}));
    const int Writer = open(At("silent.fifo").c_str(), O_WRONLY);
    ASSERT_GE(Writer, 0);
    ASSERT_EQ(write(Writer, Mp3.data(), 16384), 16384);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(Cli.Running());
    Cli.Signal(SIGINT);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    close(Writer);
    ASSERT_FALSE(Result.TimedOut);
    EXPECT_LT(Result.Seconds, 1.0);
    EXPECT_EQ(Result.ExitCode, 130) << Result.Err;
    EXPECT_NE(Result.Err.find("stopped by a signal after 16384 bytes"), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Out.find("\"bytes_sent\": 16384"), std::string::npos) << Result.Out;
}

} // namespace
