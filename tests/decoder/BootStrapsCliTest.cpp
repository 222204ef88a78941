// korvane-cli --bench-straps: the boot straps of the VS1053b's board as the
// command line sets them, read at the reset of `decoder init`; a board
// booted into real-time MIDI mode is taken out of it by `decoder midi-fix`.
#include "cli/Cli.h"
#include "sim/SimulatedBench.h"
#include "support/LineChanges.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct TStrapRun {
    int Code;
    std::string Out;
    std::string Err;
};

TStrapRun RunOn(TSimulatedBench& Sim, const std::vector<std::string>& Arguments)
{
    std::ostringstream Out, Err;
    const int Code = RunCliOnBench(Sim, Arguments, Out, Err);
    return {Code, Out.str(), Err.str()};
}

// A pin not named stays low, as on a board without its pull-up; the order
// of the pins is free.
TEST(BootStrapsCli, EachStrapCaseBootsTheChipAsItsBoardWould)
{
    const struct {
        const char* Straps;
        TVs10xxStraps Set;
        bool Midi;
        bool LooksForEeprom;
    } Cases[] = {
        {"gpio0=0,gpio1=0", {false, false}, false, false},
        {"gpio0=0,gpio1=1", {false, true}, true, false},
        {"gpio0=1,gpio1=0", {true, false}, false, true},
        {"gpio1=1,gpio0=1", {true, true}, false, true},
        {"gpio1=1", {false, true}, true, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Straps);
        TSimulatedBench Sim;
        const TStrapRun Init
            = RunOn(Sim, {"--bench-log", "--bench-straps", Case.Straps, "decoder", "--chip", "vs1053", "init"});
        ASSERT_EQ(Init.Code, ExitDone) << Init.Err;
        EXPECT_EQ(Sim.Vs1053.Straps().Gpio0High, Case.Set.Gpio0High);
        EXPECT_EQ(Sim.Vs1053.Straps().Gpio1High, Case.Set.Gpio1High);
        EXPECT_EQ(Sim.Vs1053.MidiMode(), Case.Midi);
        EXPECT_EQ(Init.Err.find("GPIO0 high at boot") != std::string::npos, Case.LooksForEeprom) << Init.Err;
    }
}

TEST(BootStrapsCli, MidiModeBootedFromTheCommandLineIsLeftByMidiFix)
{
    TSimulatedBench Sim;
    const TStrapRun Init = RunOn(Sim, {"--bench-straps", "gpio0=0,gpio1=1", "decoder", "--chip", "vs1053", "init"});
    ASSERT_EQ(Init.Code, ExitDone) << Init.Err;
    ASSERT_TRUE(Sim.Vs1053.MidiMode());

    Sim.Bench.SetRecording(true);
    const TStrapRun Fix = RunOn(Sim, {"decoder", "--chip", "vs1053", "midi-fix"});
    ASSERT_EQ(Fix.Code, ExitDone) << Fix.Err;
    EXPECT_NE(Fix.Out.find("left real-time MIDI mode"), std::string::npos) << Fix.Out;
    EXPECT_FALSE(Sim.Vs1053.MidiMode());
    // WRAMADDR GPIO_DDR, both pins outputs; WRAMADDR GPIO_ODATA, both low;
    // then SM_RESET with SM_SDINEW.
    EXPECT_EQ(FramesSent(Sim.Bench.Trace()),
        (std::vector<std::vector<uint8_t>>{{0x02, 0x07, 0xC0, 0x17}, {0x02, 0x06, 0x00, 0x03}, {0x02, 0x07, 0xC0, 0x19},
            {0x02, 0x06, 0x00, 0x00}, {0x02, 0x00, 0x08, 0x04}}));

    // The board keeps its pull-ups: the next hardware reset boots into MIDI again.
    ASSERT_EQ(RunOn(Sim, {"decoder", "--chip", "vs1053", "init"}).Code, ExitDone);
    EXPECT_TRUE(Sim.Vs1053.MidiMode());
    ASSERT_EQ(RunOn(Sim, {"--bench-straps", "gpio0=0,gpio1=0", "decoder", "--chip", "vs1053", "init"}).Code, ExitDone);
    EXPECT_FALSE(Sim.Vs1053.MidiMode());
}

} // namespace
