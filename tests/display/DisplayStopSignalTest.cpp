// A stop signal while a display's frame goes out (korvane-cli display fill,
// text, image): the frame ends between its pieces, the run says how much
// went and exits 130, and the bench state is left as it was; the glass holds
// the pieces that went over what it showed.
#include "cli/Cli.h"
#include "port/StopSignals.h"
#include "sim/SimulatedBench.h"
#include "support/OpcodeWatch.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TFrameStopCase {
    const char* Name;
    int Signal;
    std::vector<std::string> Command; // after "display --controller ili9341"
};

std::string FileText(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

class DisplayStopSignal : public ::testing::TestWithParam<TFrameStopCase>, protected TScratchFolder {
protected:
    DisplayStopSignal()
        : TScratchFolder("korvane-display-stop-")
    {
    }
    int Cli(TSimulatedBench& Sim, const std::vector<std::string>& Command, std::string& Err) const
    {
        std::vector<std::string> Arguments = {"--bench-state", At("bench.state"), "display", "--controller", "ili9341"};
        Arguments.insert(Arguments.end(), Command.begin(), Command.end());
        std::ostringstream Out, Said;
        const int Code = RunCliOnBench(Sim, Arguments, Out, Said);
        Err = Said.str();
        return Code;
    }
};

TEST_P(DisplayStopSignal, EndsBetweenPiecesSaysWhatWentAndKeepsTheState)
{
    const TFrameStopCase& Case = GetParam();
    QImage Red(240, 320, QImage::Format_RGB32);
    Red.fill(Qt::red);
    ASSERT_TRUE(Red.save(QString::fromStdString(At("red.png"))));
    std::string Err;
    for (const char* Step : {"init", "clear"}) {
        TSimulatedBench Sim;
        ASSERT_EQ(Cli(Sim, {Step}, Err), 0) << Err;
    }
    const std::string Before = FileText(At("bench.state"));
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        CatchStopSignals();
        TSimulatedBench Sim;
        // Red in RGB565 is F8 00: each piece of the frame opens with F8.
        TOpcodeWatch Stopper;
        Stopper.When(0xF8, 3, [Signal = Case.Signal] { std::raise(Signal); });
        Sim.Bench.AttachTraceSink(&Stopper);
        std::vector<std::string> Command = Case.Command;
        for (std::string& Word : Command)
            if (Word == "{red}")
                Word = At("red.png");
        const int Code = Cli(Sim, Command, Err);
        std::ofstream(At("said.txt")) << Code << " " << Sim.Display().PixelShown(120, 0) << " "
                                      << Sim.Display().PixelShown(120, 319) << "\n"
                                      << Err;
        _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    std::ifstream Said(At("said.txt"));
    int Code = 0;
    uint32_t Top = 0, Bottom = 0;
    Said >> Code >> Top >> Bottom;
    Said.ignore();
    const std::string Text{std::istreambuf_iterator<char>(Said), {}};
    EXPECT_EQ(Code, 130) << Text;
    // Three pieces of 4096 bytes went before the signal was seen.
    EXPECT_EQ(Text,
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
