// Every page action changes the same lines in the same order whether the
// session reads the data register back or takes it from the last write.
#include "Main.h"
#include "PageActions.h"

#include "port/Session.h"
#include "sim/Lines.h"
#include "sim/SimulatedBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every change of the five lines the program drives, without its time: the
// two ways read different numbers of times, so bench times differ (and with
// them when the decoder's DREQ moves); the program's own levels must not.
class TLineLog final : public TTraceSink {
public:
    void Start(uint64_t, uint8_t Lines) override { Levels.push_back(Lines & Line::OutputMask); }
    void Change(uint64_t, uint8_t Lines) override
    {
        if ((Lines & Line::OutputMask) != Levels.back())
            Levels.push_back(Lines & Line::OutputMask);
    }
    std::vector<uint8_t> Levels;
};

// Each action's line log, on a window of its own over a bench of its own.
std::vector<std::vector<uint8_t>> ActionLogs(TSession::TPortReads Reads)
{
    TSimulatedBench Sim;
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Session.SetPortReads(Reads);
    TfrmMain Window(Session, &Sim);
    std::vector<std::vector<uint8_t>> Logs;
    for (const TPageAction& Action : PageActions()) {
        TLineLog Log;
        Sim.Bench.AttachTraceSink(&Log);
        Action.Run(Window);
        Sim.Bench.AttachTraceSink(nullptr);
        Logs.push_back(Log.Levels);
    }
    return Logs;
}

TEST(PortReads, EveryPageActionChangesTheSameLinesCachedOrReadBack)
{
    const auto ReadBack = ActionLogs(TSession::TPortReads::ReadBack);
    const auto Cached = ActionLogs(TSession::TPortReads::Cached);
    ASSERT_EQ(ReadBack.size(), PageActions().size());
    for (size_t I = 0; I < ReadBack.size(); ++I) {
        SCOPED_TRACE(PageActions()[I].Name);
        EXPECT_GT(ReadBack[I].size(), 1u) << "the action changed lines";
        EXPECT_EQ(Cached[I], ReadBack[I]);
    }
}

} // namespace
