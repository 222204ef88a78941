// A stop signal during "decoder load-plugin" ends the load between two SCI
// writes: exit code 130, one line saying how many writes of how many went
// out and how many records whole, the chip holding exactly those writes (the
// application never started), and the wire carrying no write more.
#include "chips/Vs10xxRegisters.h"
#include "cli/Cli.h"
#include "port/StopSignals.h"
#include "sim/SimulatedBench.h"
#include "support/OpcodeWatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TSignalCase {
    const char* Name;
    int Signal;
    unsigned Nth; // the SCI write during which the signal comes
    const char* Records; // "1 of 3"
};

void PrintTo(const TSignalCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class PluginLoadSignal : public ::testing::TestWithParam<TSignalCase> {
protected:
    PluginLoadSignal()
        : Folder(std::filesystem::temp_directory_path() / ("korvane-plugin-stop-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Folder);
    }
    ~PluginLoadSignal() override { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }

    std::filesystem::path Folder;
};

TEST_P(PluginLoadSignal, EndsBetweenWritesAndSaysHowManyWentOut)
{
    const TSignalCase& Case = GetParam();
    // WRAMADDR, 30,000 repeated WRAM writes, AIADDR: 30,002 writes.
    const std::vector<uint8_t> File
        = {0x00, 0x07, 0x00, 0x01, 0x80, 0x00, 0x00, 0x06, 0xF5, 0x30, 0x12, 0x34, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x50};
    std::ofstream(At("big.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        CatchStopSignals();
        TSimulatedBench Sim;
        TOpcodeWatch Stopper;
        const int Signal = Case.Signal;
        Stopper.When(Vs10xx::OpWrite, Case.Nth, [Signal] { std::raise(Signal); });
        Sim.Bench.AttachTraceSink(&Stopper);
        std::ostringstream Out, Err;
        const int Code
            = RunCliOnBench(Sim, {"--json", "decoder", "--chip", "vs1053", "load-plugin", At("big.bin")}, Out, Err);
        Sim.Bench.AttachTraceSink(nullptr);
        std::ofstream(At("said.txt")) << Code << ' ' << Stopper.Count(Vs10xx::OpWrite) << ' '
                                      << Sim.Vs1053.WramWordsWritten() << ' ' << Sim.Vs1053.Register(Vs10xx::AiAddr)
                                      << '\n'
                                      << Out.str() << Err.str();
        _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    std::ifstream Said(At("said.txt"));
    int Code = 0;
    size_t Writes = 0, WramWords = 0, AiAddr = 0;
    Said >> Code >> Writes >> WramWords >> AiAddr;
    Said.ignore();
    const std::string Text{std::istreambuf_iterator<char>(Said), {}};

    EXPECT_EQ(Code, 130) << Text;
    EXPECT_EQ(Writes, Case.Nth) << "the wire carried a write after the signal";
    EXPECT_EQ(WramWords, Case.Nth - 1) << "the chip holds the writes said";
    EXPECT_EQ(AiAddr, 0u) << "the application was started";
    EXPECT_NE(Text.find("\"writes\": 30002, \"writes_sent\": " + std::to_string(Case.Nth)), std::string::npos) << Text;
    EXPECT_NE(Text.find("korvane-cli: stopped by a signal after " + std::to_string(Case.Nth)
                  + " of 30002 register writes of " + At("big.bin") + " (" + Case.Records
                  + " records whole); the chip holds part of the plugin: init it before use\n"),
        std::string::npos)
        << Text;
}

INSTANTIATE_TEST_SUITE_P(Cli, PluginLoadSignal,
    ::testing::Values(TSignalCase{"InterruptedInTheFirstWrite", SIGINT, 1, "1 of 3"},
        TSignalCase{"TerminatedWithinTheRepeat", SIGTERM, 5000, "1 of 3"},
        TSignalCase{"HungUpBeforeTheStart", SIGHUP, 30001, "2 of 3"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
