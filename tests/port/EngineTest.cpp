/*
 * Checks the bit-banged serial routines and the millisecond delay against a simulated bench. A
 * probe on the bench records line changes, clock edges and decoded bits, while the bench's own
 * time shows how many port accesses a transfer took. Sending, sending with a sync mark and reading
 * are each checked for bit order, edge order and cost. The delay tests swap in a clock that moves
 * by a set step per reading, so the number of readings tells when the wait ended.
 */
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "support/BusProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Characters other than 0 and 1 are skipped, so expected patterns can be written in spaced groups
// of four.
std::vector<bool> Bits(const std::string& Text)
{
    std::vector<bool> Result;
    for (char C : Text)
        if (C == '0' || C == '1')
            Result.push_back(C == '1');
    return Result;
}

// The engine against the bench with a probe on the wire, all lines low.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { Bench.Plug(&Probe); }

    // Works because bench time advances by a fixed amount per port access; a transfer that also
    // waited would give a count too high.
    uint64_t AccessesSince(uint64_t StartNs) const { return (Bench.NowNs() - StartNs) / Bench.AccessTimeNs(); }

    TBench Bench;
    TBusProbe Probe;
};

struct TSendCase {
    uint16_t Value;
    uint8_t Bits;
    // 1 sends the most significant of the chosen bits first, 0 the least significant.
    uint8_t Order;
    const char* DataLine;
};

TEST_F(Engine, SendPutsEachBitOnTheDataLineFollowedByTwoClockInversions)
{
    // The bit count selects the low end of the value. 0x1234 with 8 bits sends 0x34, which is 0011
    // 0100, or 0010 1100 reversed. 0x0002 with one bit sends bit 0, a zero.
    const TSendCase Cases[] = {
        {0x01, 8, 1, "0000 0001"},
        {0x01, 8, 0, "1000 0000"},
        {0x1234, 8, 1, "0011 0100"},
        {0x1234, 8, 0, "0010 1100"},
        {0x8001, 16, 1, "1000 0000 0000 0001"},
        {0xA5C3, 16, 0, "1100 0011 1010 0101"},
        {0xFFFF, 16, 1, "1111 1111 1111 1111"},
        {0x0002, 1, 1, "0"},
    };
    for (const TSendCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << Case.Value << " bits " << std::dec << int(Case.Bits) << " order "
                                        << int(Case.Order));
        Probe.Clear();
        const uint64_t Start = Bench.NowNs();
        SPISend(Bench, Case.Value, Case.Bits, Case.Order);
        EXPECT_EQ(Probe.DataBits, Bits(Case.DataLine));
        EXPECT_EQ(Probe.RisingEdges, Case.Bits);
        EXPECT_EQ(Probe.FallingEdges, Case.Bits);
        // Three read-modify-write pin operations per bit.
        EXPECT_EQ(AccessesSince(Start), 6u * Case.Bits);
        EXPECT_FALSE(GetPortBit(Bench, DataPort, PinClock));
    }
}

TEST_F(Engine, SendSetsTheDataLineBeforeEachRisingEdgeAndLeavesTheLastBit)
{
    SPISend(Bench, 0x02, 2, 1);
    // The probe lists changes, not writes. Value 0x02 sends 1 then 0, so the data line rises
    // before the first pulse and falls before the second.
    const std::vector<std::string> Expected = {"SI1", "SCL1", "SCL0", "SI0", "SCL1", "SCL0"};
    EXPECT_EQ(Probe.Changes, Expected);

    SPISend(Bench, 0x01, 1, 1);
    EXPECT_TRUE(GetPortBit(Bench, DataPort, PinData));
}

TEST_F(Engine, ZeroBitsTouchNothing)
{
    const uint64_t Start = Bench.NowNs();
    SPISend(Bench, 0xFF, 0, 1);
    SPISendSync(Bench, 0xFF, 0, 1);
    EXPECT_EQ(SPIRead(Bench, 0, 1), 0);
    EXPECT_EQ(Bench.NowNs(), Start);
    EXPECT_TRUE(Probe.Changes.empty());
}

TEST_F(Engine, SendLeavesTheClockAtTheLevelItHadBefore)
{
    // Both clock steps are inversions, not a set and a clear, so a clock that rests high is pulsed
    // low and returns high.
    SetPortBit(Bench, DataPort, PinClock);
    Probe.Clear();
    SPISend(Bench, 0xA5, 8, 1);
    EXPECT_TRUE(GetPortBit(Bench, DataPort, PinClock));
    // With the clock resting high the edges come the other way round.
    EXPECT_EQ(Probe.FallingEdges, 8u);
    EXPECT_EQ(Probe.RisingEdges, 8u);
    EXPECT_EQ(Probe.Changes.front(), "SI1");
    EXPECT_EQ(Probe.Changes[1], "SCL0");
}

TEST_F(Engine, SendSyncMarksOnlyTheFirstBitWithBsync)
{
    const uint64_t Start = Bench.NowNs();
    SPISendSync(Bench, 0x53, 8, 1);
    // 0x53 is 0101 0011. Its first bit is 0 and the data line is already low, so no data change
    // shows between the sync mark and the clock pulse. SI1 belongs to the second bit, after the
    // mark has dropped.
    const std::vector<std::string> FirstBit = {"DC1", "SCL1", "SCL0", "DC0", "SI1", "SCL1", "SCL0"};
    ASSERT_GE(Probe.Changes.size(), FirstBit.size());
    EXPECT_EQ(std::vector<std::string>(Probe.Changes.begin(), Probe.Changes.begin() + FirstBit.size()), FirstBit);
    EXPECT_EQ(Probe.DataBits, Bits("0101 0011"));
    EXPECT_EQ(Probe.RisingEdges, 8u);
    EXPECT_EQ(Probe.StreamBytes, std::vector<uint8_t>{0x53});
    EXPECT_TRUE(Probe.Frames.empty()) << "chip enable must not move";
    // Five pin operations for the first bit, three for each other bit.
    EXPECT_EQ(AccessesSince(Start), 2u * (5 + 3 * 7));
    EXPECT_FALSE(GetPortBit(Bench, DataPort, PinDC));
}

TEST_F(Engine, SendSyncLeastSignificantFirstAndSixteenBits)
{
    SPISendSync(Bench, 0x53, 8, 0);
    EXPECT_EQ(Probe.DataBits, Bits("1100 1010"));
    Probe.Clear();
    SPISendSync(Bench, 0x1234, 16, 1);
    EXPECT_EQ(Probe.DataBits, Bits("0001 0010 0011 0100"));
    EXPECT_EQ(Probe.Changes.front(), "DC1");
    // A 16-bit send is marked once at its start, not once per byte.
    EXPECT_EQ(std::count(Probe.Changes.begin(), Probe.Changes.end(), "DC1"), 1);
    EXPECT_EQ(std::count(Probe.Changes.begin(), Probe.Changes.end(), "DC0"), 1);
}

struct TReadCase {
    const char* Name;
    uint8_t Bits;
    uint8_t Order;
    std::function<bool(const TBusProbe&)> SerialOut;
    uint16_t Expected;
};

TEST_F(Engine, ReadSamplesBeforeEachClockPulseAndPlacesBitsByOrder)
{
    const auto High = [](const TBusProbe&) { return true; };
    const auto Low = [](const TBusProbe&) { return false; };
    // The rule sees the probe's edge count at the moment of sampling. Zero rising edges holds for
    // the first sample only if the line is read before the clock is pulsed.
    const auto FirstSampleOnly = [](const TBusProbe& P) { return P.RisingEdges == 0; };
    // Gives samples 1, 0, 1, 0 and so on. Filled from the top that is 0xAA, from the bottom 0x55.
    const auto AlternateFromHigh = [](const TBusProbe& P) { return P.RisingEdges % 2 == 0; };
    const TReadCase Cases[] = {
        {"8 bits, SO high", 8, 1, High, 0xFF},
        {"8 bits, SO low", 8, 1, Low, 0x00},
        {"8 bits LSB first, SO high", 8, 0, High, 0xFF},
        {"16 bits, SO high", 16, 1, High, 0xFFFF},
        {"16 bits MSB first, high at first sample", 16, 1, FirstSampleOnly, 0x8000},
        {"16 bits LSB first, high at first sample", 16, 0, FirstSampleOnly, 0x0001},
        {"8 bits MSB first, alternating", 8, 1, AlternateFromHigh, 0xAA},
        {"8 bits LSB first, alternating", 8, 0, AlternateFromHigh, 0x55},
    };
    for (const TReadCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Probe.Clear();
        Probe.SerialOutRule = Case.SerialOut;
        const uint64_t Start = Bench.NowNs();
        EXPECT_EQ(SPIRead(Bench, Case.Bits, Case.Order), Case.Expected);
        EXPECT_EQ(Probe.RisingEdges, Case.Bits);
        EXPECT_EQ(Probe.FallingEdges, Case.Bits);
        // One status read and two clock inversions per bit; the data line rests.
        EXPECT_EQ(AccessesSince(Start), 5u * Case.Bits);
        EXPECT_EQ(std::count(Probe.Changes.begin(), Probe.Changes.end(), "SI1"), 0);
    }
}

// A millisecond clock the test drives: each reading moves it by Step.
class TDrivenClock final : public TMillisecondClock {
public:
    explicit TDrivenClock(uint32_t Start, int32_t Step)
        : Now(Start)
        , Step(Step)
    {
    }
    uint32_t Milliseconds() override
    {
        ++Readings;
        const uint32_t Reading = Now;
        // The unsigned sum wraps by definition, so a negative step moves the clock back and a
        // large count passes through zero.
        Now += static_cast<uint32_t>(Step);
        return Reading;
    }
    void Pause(uint32_t) override { }
    uint32_t Now;
    int32_t Step;
    int Readings = 0;
};

struct TDelayCase {
    const char* Name;
    uint32_t Start;
    int32_t Step;
    int32_t Milliseconds;
    int Readings; // the start reading included
};

TEST(Delay, EndsAtTheFirstReadingAtLeastTheWaitAfterTheStart)
{
    // The start takes one reading and the loop at least one more, hence two readings for zero or
    // negative waits. With steps of 16 and a wait of 20, the elapsed times are 16 and 32, so the
    // third reading ends it. Going back from 100 to 97 and 94 counts as 3 and 6 elapsed, which
    // meets a wait of 6.
    const TDelayCase Cases[] = {
        {"one millisecond", 1000, 1, 1, 2},
        {"ten milliseconds", 1000, 1, 10, 11},
        {"across the 32-bit wrap", 0xFFFFFFFEu, 1, 5, 6},
        {"starting at the last count", 0xFFFFFFFFu, 1, 1, 2},
        {"coarse clock overshoots", 0xFFFFFFF0u, 16, 20, 3},
        {"clock going back counts as elapsed", 100, -3, 6, 3},
        {"zero waits one reading", 50, 1, 0, 2},
        {"negative waits one reading", 50, 1, -7, 2},
    };
    for (const TDelayCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDrivenClock Clock(Case.Start, Case.Step);
        TBench Bench;
        TSession Session(Bench, Clock);
        Delay(Session, Case.Milliseconds, false);
        EXPECT_EQ(Clock.Readings, Case.Readings);
    }
}

TEST(Delay, ProcessesMessagesOncePerClockReadingOnlyWhenAsked)
{
    TDrivenClock Clock(0xFFFFFFFDu, 1);
    TBench Bench;
    TSession Session(Bench, Clock);
    int Pumps = 0;
    Session.SetMessagePump([&Pumps] { ++Pumps; });
    // The start reading does not pump. Four later readings, crossing the 32-bit wrap, reach a wait
    // of 4 and pump once each.
    Delay(Session, 4, true);
    EXPECT_EQ(Pumps, 4);
    Pumps = 0;
    Delay(Session, 4, false);
    EXPECT_EQ(Pumps, 0);
    Delay(Session, 0, true);
    EXPECT_EQ(Pumps, 1);
}

} // namespace
