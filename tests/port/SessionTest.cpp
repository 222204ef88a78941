/*
 * Checks that a session keeps its state to itself and owns a port handed over to it. Two complete
 * rigs run interleaved display and decoder transactions, and each probe must show its own rig's
 * frames alone. A second test counts destructions to prove that a session destroys the port it was
 * given.
 */
#include "port/Session.h"
#include "decoder/DecoderControl.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One run's port, clock and pump belong to its session alone: two benches
// driven side by side, their transactions interleaved, never see each
// other's lines, time or messages.
struct TRig {
    TRig()
    {
        Bench.Plug(&Probe);
        PortOut(Bench, DataPort, 0x0C);
        // Drops the changes caused by setting the idle levels, so recorded frames start with the
        // test's own traffic.
        Probe.Clear();
    }
    TBench Bench;
    TBusProbe Probe;
    // Must follow Bench, whose port and clock it is built from.
    TSession Session{Bench, Bench.Clock()};
    int Pumps = 0;
};

TEST(Sessions, TwoSessionsOnTwoBenchesDoNotTouchEachOther)
{
    TRig A;
    TRig B;
    A.Session.SetMessagePump([&A] { ++A.Pumps; });
    B.Session.SetMessagePump([&B] { ++B.Pumps; });

    LcdInitialise(A.Session);
    // Taken after setup, which already moved B's time through its port write.
    const uint64_t BBefore = B.Bench.NowNs();
    Vs1001SetVolume(B.Session, 0x14, 0x00);
    Delay(A.Session, 2, true);
    LcdSendSetting(A.Session, 0x16);

    EXPECT_EQ(A.Probe.FrameTexts(),
        (std::vector<std::string>{"CE0 CE1", "CE0 D/C0 21 B1 06 16 20 0C 80 40 CE1", "CE0 D/C0 21 16 20 CE1"}))
        << "reset pulse, init frame, setting frame";
    EXPECT_EQ(B.Probe.FrameTexts(), (std::vector<std::string>{"CE0 D/C0 02 0B 14 00 CE1"}));
    EXPECT_GT(A.Pumps, 0);
    EXPECT_EQ(B.Pumps, 0) << "A's wait pumped only A's messages";
    EXPECT_GE(A.Bench.NowNs(), 2'000'000u) << "A's wait moved A's bench time";
    EXPECT_LT(B.Bench.NowNs() - BBefore, 1'000'000u) << "B's time moved only by B's own accesses";
}

// A backend of its own is the session's to keep and to give back.
TEST(Sessions, ASessionOwnsAPortItIsGiven)
{
    struct TCountingPort final : TPortBackend {
        explicit TCountingPort(int& Closed)
            : Closed(Closed)
        {
        }
        // Counts destruction, not calls to Close, so closing access does not add to it.
        ~TCountingPort() override { ++Closed; }
        uint8_t Read(uint16_t) override { return 0x5A; }
        void Write(uint16_t, uint8_t) override { }
        std::string Describe() const override { return "a test port"; }
        bool Open() override { return true; }
        bool Close() override { return true; }
        int& Closed;
    };
    int Destroyed = 0;
    {
        // The inner scope ends the session's life before the count is checked. The counter lives
        // outside because the port's destructor still writes to it.
        TSession Session(std::make_unique<TCountingPort>(Destroyed));
        EXPECT_TRUE(OpenPortAccess(Session));
        EXPECT_EQ(PortIn(Session.Port(), StatusPort), 0x5A);
        EXPECT_TRUE(ClosePortAccess(Session));
    }
    EXPECT_EQ(Destroyed, 1);
}

} // namespace
