// A stop signal while a display's frame goes out (korvane-cli display fill,
// text, image): the frame ends between its pieces, the run says how much
// went and exits 130, and the bench state is left as it was; the glass holds
// the pieces that went over what it showed.
#include "cli/Cli.h"
#include "sim/SimulatedBench.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/SignalledCliRun.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <sstream>

namespace {

struct TFrameStopCase {
    const char* Name;
    int Signal;
    std::vector<std::string> Command; // after "display --controller ili9341"
};

class DisplayStopSignal : public ::testing::TestWithParam<TFrameStopCase>, protected TScratchFolder {
protected:
    DisplayStopSignal()
        : TScratchFolder("korvane-display-stop-")
    {
    }
    std::vector<std::string> Arguments(const std::vector<std::string>& Command) const
    {
        std::vector<std::string> Arguments = {"--bench-state", At("bench.state"), "display", "--controller", "ili9341"};
        for (const std::string& Word : Command)
            Arguments.push_back(Word == "{red}" ? At("red.png") : Word);
        return Arguments;
    }
};

TEST_P(DisplayStopSignal, EndsBetweenPiecesSaysWhatWentAndKeepsTheState)
{
    const TFrameStopCase& Case = GetParam();
    QImage Red(240, 320, QImage::Format_RGB32);
    Red.fill(Qt::red);
    ASSERT_TRUE(Red.save(QString::fromStdString(At("red.png"))));
    for (const char* Step : {"init", "clear"}) {
        TSimulatedBench Sim;
        std::ostringstream Out, Err;
        ASSERT_EQ(RunCliOnBench(Sim, Arguments({Step}), Out, Err), 0) << Err.str();
    }
    const std::string Before = FileText(At("bench.state"));
    // Red in RGB565 is F8 00: each piece of the frame opens with F8.
    const TSignalledCliRun Run
        = RunCliSignalledAt(Arguments(Case.Command), 0xF8, 3, Case.Signal, [](TSimulatedBench& Sim) {
              return std::to_string(Sim.Display().PixelShown(120, 0)) + ' '
                  + std::to_string(Sim.Display().PixelShown(120, 319));
          });
    ASSERT_TRUE(Run.Ended) << "the run crashed before it said what it did";
    std::istringstream Kept(Run.Kept);
    uint32_t Top = 0, Bottom = 0;
    Kept >> Top >> Bottom;
    EXPECT_EQ(Run.ExitCode, 130) << Run.Err;
    // Three pieces of 4096 bytes went before the signal was seen.
    EXPECT_EQ(Run.Err,
        "korvane-cli: stopped by a signal after sending 12288 of the frame's 153600 bytes to the ILI9341 240x320; "
        "the rest of its RAM is as it was\n");
    EXPECT_EQ(Top & 0xFF0000, 0xFF0000u) << "the first rows went";
    EXPECT_EQ(Bottom, 0u) << "the last rows did not";
    EXPECT_TRUE(FileText(At("bench.state")) == Before) << "a stopped run leaves the bench state as it was";
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayStopSignal,
    ::testing::Values(TFrameStopCase{"FillInterrupted", SIGINT, {"fill", "red"}},
        TFrameStopCase{"TextTerminated", SIGTERM, {"text", "Hi", "--y", "200", "--background", "red"}},
        TFrameStopCase{"ImageHungUp", SIGHUP, {"image", "{red}"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
