// A stop signal during "decoder load-plugin" ends the load between two SCI
// writes: exit code 130, one line saying how many writes of how many went
// out and how many records whole, the chip holding exactly those writes (the
// application never started), and the wire carrying no write more.
#include "chips/Vs10xxRegisters.h"
#include "sim/SimulatedBench.h"
#include "support/ScratchFolder.h"
#include "support/SignalledCliRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace {

struct TSignalCase {
    const char* Name;
    int Signal;
    unsigned Nth; // the SCI write during which the signal comes
    const char* Records; // "1 of 3"
    bool Json = true; // else plain text, which says the form read before the first write
};

void PrintTo(const TSignalCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class PluginLoadSignal : public ::testing::TestWithParam<TSignalCase>, protected TScratchFolder {
protected:
    PluginLoadSignal()
        : TScratchFolder("korvane-plugin-stop-")
    {
    }
};

TEST_P(PluginLoadSignal, EndsBetweenWritesAndSaysHowManyWentOut)
{
    const TSignalCase& Case = GetParam();
    // WRAMADDR, 30,000 repeated WRAM writes, AIADDR: 30,002 writes.
    const std::vector<uint8_t> File
        = {0x00, 0x07, 0x00, 0x01, 0x80, 0x00, 0x00, 0x06, 0xF5, 0x30, 0x12, 0x34, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x50};
    std::ofstream(At("big.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    std::vector<std::string> Arguments = {"decoder", "--chip", "vs1053", "load-plugin", At("big.bin")};
    if (Case.Json)
        Arguments.insert(Arguments.begin(), "--json");
    const TSignalledCliRun Run
        = RunCliSignalledAt(Arguments, Vs10xx::OpWrite, Case.Nth, Case.Signal, [](TSimulatedBench& Sim) {
              return std::to_string(Sim.Vs1053.WramWordsWritten()) + ' '
                  + std::to_string(Sim.Vs1053.Register(Vs10xx::AiAddr));
          });
    ASSERT_TRUE(Run.Ended) << "the run crashed before it said what it did";
    std::istringstream Kept(Run.Kept);
    size_t WramWords = 0, AiAddr = 0;
    Kept >> WramWords >> AiAddr;

    EXPECT_EQ(Run.ExitCode, 130) << Run.Err;
    EXPECT_EQ(Run.Sent, Case.Nth) << "the wire carried a write after the signal";
    EXPECT_EQ(WramWords, Case.Nth - 1) << "the chip holds the writes said";
    EXPECT_EQ(AiAddr, 0u) << "the application was started";
    if (Case.Json)
        EXPECT_NE(Run.Out.find("\"writes\": 30002, \"writes_sent\": " + std::to_string(Case.Nth)), std::string::npos)
            << Run.Out;
    else
        EXPECT_NE(Run.Err.find("read " + At("big.bin") + " as binary, 16-bit words high byte first"), std::string::npos)
            << Run.Err;
    EXPECT_NE(Run.Err.find("korvane-cli: stopped by a signal after " + std::to_string(Case.Nth)
                  + " of 30002 register writes of " + At("big.bin") + " (" + Case.Records
                  + " records whole); the chip holds part of the plugin: init it before use\n"),
        std::string::npos)
        << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(Cli, PluginLoadSignal,
    ::testing::Values(TSignalCase{"InterruptedInTheFirstWrite", SIGINT, 1, "1 of 3"},
        TSignalCase{"TerminatedWithinTheRepeat", SIGTERM, 5000, "1 of 3"},
        TSignalCase{"HungUpBeforeTheStart", SIGHUP, 30001, "2 of 3"},
        TSignalCase{"InterruptedInPlainText", SIGINT, 300, "1 of 3", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
