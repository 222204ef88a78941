#include "sim/Bench.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Lines.h"
#include "support/BusProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class BenchFixture : public ::testing::Test {
protected:
    TBench Bench;
    TBusProbe Probe;
};

using BenchPort = BenchFixture;

TEST_F(BenchPort, DataRegisterReadsBackWhatWasWrittenIncludingTheUnconnectedBits)
{
    PortOut(Bench, DataPort, 0xE5);
    EXPECT_EQ(PortIn(Bench, DataPort), 0xE5);
}

TEST_F(BenchPort, OpenInputsReadHighWithNothingPlugged)
{
    EXPECT_TRUE(GetPortBit(Bench, StatusPort, PinDataIn));
    EXPECT_TRUE(GetPortBit(Bench, StatusPort, PinDataRequest));
    EXPECT_EQ(SPIRead(Bench, 8, 1), 0xFF);
}

TEST_F(BenchPort, StatusInputsFollowThePluggedModel)
{
    Bench.Plug(&Probe);
    Probe.SerialOutLevel = false;
    Probe.DataRequestLevel = false;
    EXPECT_FALSE(GetPortBit(Bench, StatusPort, PinDataIn));
    EXPECT_FALSE(GetPortBit(Bench, StatusPort, PinDataRequest));
    Probe.DataRequestLevel = true;
    EXPECT_TRUE(GetPortBit(Bench, StatusPort, PinDataRequest));
    Bench.Plug(nullptr);
    EXPECT_TRUE(GetPortBit(Bench, StatusPort, PinDataIn));
}

TEST_F(BenchPort, EveryAccessTakesOneAccessTimeAndNothingElseMovesTime)
{
    EXPECT_EQ(Bench.NowNs(), 0u);
    PortIn(Bench, DataPort);
    PortOut(Bench, DataPort, 1);
    EXPECT_EQ(Bench.NowNs(), 2 * TBench::DefaultAccessTimeNs);
    Bench.SetAccessTimeNs(250);
    TogglePortBit(Bench, DataPort, PinClock);
    EXPECT_EQ(Bench.NowNs(), 2 * TBench::DefaultAccessTimeNs + 500);
}

TEST_F(BenchPort, APluggedModelSeesTheLinesAtOnceAndOnlyChangesAfterThat)
{
    PortOut(Bench, DataPort, 0x0C); // CE and RES high
    Bench.Plug(&Probe);
    PortOut(Bench, DataPort, 0x0C | 0xE0); // unconnected bits only: no line change
    EXPECT_TRUE(Probe.Changes.empty());
    ClearPortBit(Bench, DataPort, PinChipEnable);
    SPISend(Bench, 0x9F, 8, 1);
    SetPortBit(Bench, DataPort, PinChipEnable);
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 9F CE1"});
}

TEST_F(BenchPort, AWaitOnTheBenchClockMovesBenchTimeByAboutThatLong)
{
    TSession Session(Bench, Bench.Clock());
    const uint64_t Start = Bench.NowNs();
    Delay(Session, 1, false);
    const uint64_t Elapsed = Bench.NowNs() - Start;
    EXPECT_GE(Elapsed, 1000000u - TBench::DefaultAccessTimeNs);
    EXPECT_LE(Elapsed, 2000000u);
}

// A model that notes the times it is told about without a port access.
struct TTimeWatcher final : TDeviceModel {
    void LinesChanged(uint64_t, uint8_t) override { }
    void TimePassed(uint64_t TimeNs) override { Told.push_back(TimeNs); }
    std::vector<uint64_t> Told;
};

// A wall clock the test moves: a sleep moves it by exactly the time slept,
// and each sleep is noted.
class TTestWallClock final : public TWallClock {
public:
    std::chrono::nanoseconds Now() override { return Time; }
    void Sleep(std::chrono::nanoseconds Slept) override
    {
        Sleeps.push_back(uint64_t(Slept.count()));
        Time += Slept;
    }
    std::chrono::nanoseconds Time{0};
    std::vector<uint64_t> Sleeps;
};

// Paced, bench time keeps level with the wall clock: ahead by more than 2 ms
// the bench sleeps exactly as long as it is ahead; behind, the accesses take
// as long as the host needed; idle, it catches up and tells the device.
TEST_F(BenchPort, APacedBenchKeepsLevelWithTheWallClock)
{
    TTestWallClock Wall;
    TTimeWatcher Watcher;
    Bench.Plug(&Watcher);
    Bench.SetWallClock(Wall);
    Bench.FollowWallClock();
    EXPECT_EQ(Bench.NowNs(), 0u) << "unpaced, only accesses move time";
    Bench.SetPaced(true);

    // The host as fast as can be: the wall clock stands while 5000 accesses
    // of 1 us go out. The bench looks at the first access and every 256
    // after, and finds itself ahead by more than 2 ms at the ninth look and
    // at the seventeenth.
    for (int I = 0; I < 5000; ++I)
        PortIn(Bench, StatusPort);
    EXPECT_EQ(Wall.Sleeps, (std::vector<uint64_t>{2'049'000, 2'048'000}));
    EXPECT_EQ(Bench.NowNs(), 5'000'000u);

    // A host that fell 10 ms behind: at the next look bench time jumps to the
    // wall clock's, and nothing sleeps.
    Wall.Time += std::chrono::milliseconds(10);
    for (int I = 0; I < 121; ++I)
        PortIn(Bench, StatusPort);
    EXPECT_EQ(Wall.Sleeps.size(), 2u);
    EXPECT_EQ(Bench.NowNs(), uint64_t(Wall.Time.count()));

    // Idle, the bench catches up and tells the device.
    Wall.Time += std::chrono::milliseconds(20);
    Watcher.Told.clear();
    Bench.FollowWallClock();
    EXPECT_EQ(Bench.NowNs(), uint64_t(Wall.Time.count()));
    EXPECT_EQ(Watcher.Told, std::vector<uint64_t>{Bench.NowNs()});

    // A wait on the bench clock takes its time on the wall clock then and
    // there, as a blocking pause does.
    Bench.Clock().Pause(50);
    EXPECT_EQ(Wall.Sleeps.back(), 50'000'000u);
}

// Paced with no access time, the wall time the port sat idle goes before the
// first access after it, wherever the bench's looks at the wall clock fell:
// two writes back to back stay 0 ns apart, as the command line's bench has
// them.
TEST_F(BenchPort, AfterAnIdleSpellTheFirstAccessTakesTheTimeIdle)
{
    struct TChangeTimes final : TDeviceModel {
        void LinesChanged(uint64_t TimeNs, uint8_t) override { Times.push_back(TimeNs); }
        std::vector<uint64_t> Times;
    };
    for (const int AccessesBefore : {0, 1, 200, 254, 255, 256}) {
        SCOPED_TRACE(AccessesBefore);
        TBench Paced;
        TTestWallClock Wall;
        TChangeTimes Changes;
        Paced.SetAccessTimeNs(0);
        Paced.SetWallClock(Wall);
        Paced.SetPaced(true);
        Paced.Plug(&Changes);
        for (int I = 0; I < AccessesBefore; ++I)
            PortIn(Paced, StatusPort);
        Paced.FollowWallClock();
        Changes.Times.clear();
        Wall.Time += std::chrono::milliseconds(5);
        PortOut(Paced, DataPort, 0x04);
        PortOut(Paced, DataPort, 0x00);
        PortOut(Paced, DataPort, 0x04);
        ASSERT_EQ(Changes.Times.size(), 3u);
        EXPECT_EQ(Changes.Times[0], 5'000'000u) << "the idle time comes first";
        EXPECT_EQ(Changes.Times[2] - Changes.Times[1], 0u) << "and not inside the pulse";
    }
}

// Paced, a status read that finds DREQ low lets bench time run on to when
// the device says its inputs may change, at most 5 ms at a time; unpaced, a
// read is one access time whatever it finds.
TEST_F(BenchPort, APacedReadOfALowDreqIdlesUntilTheDeviceMayRaiseIt)
{
    struct TRisesAt final : TDeviceModel {
        void LinesChanged(uint64_t, uint8_t) override { }
        bool DataRequest(uint64_t TimeNs) override { return TimeNs >= RiseNs; }
        uint64_t NextInputChangeNs(uint64_t TimeNs) override { return Known && TimeNs < RiseNs ? RiseNs : UINT64_MAX; }
        uint64_t RiseNs = 3'000'000;
        bool Known = true;
    } Device;
    Bench.Plug(&Device);
    const auto ReadDataRequest = [this] { return GetPortBit(Bench, StatusPort, PinDataRequest); };

    EXPECT_FALSE(ReadDataRequest());
    EXPECT_EQ(Bench.NowNs(), TBench::DefaultAccessTimeNs) << "unpaced";

    TTestWallClock Wall;
    Bench.SetWallClock(Wall);
    Bench.SetPaced(true);
    EXPECT_FALSE(ReadDataRequest());
    EXPECT_EQ(Bench.NowNs(), Device.RiseNs) << "idled to the rise";
    EXPECT_TRUE(ReadDataRequest());
    EXPECT_EQ(Bench.NowNs(), Device.RiseNs + TBench::DefaultAccessTimeNs) << "a high DREQ costs one access";

    Device.RiseNs = 100'000'000;
    Device.Known = false;
    const uint64_t Before = Bench.NowNs();
    EXPECT_FALSE(ReadDataRequest());
    EXPECT_EQ(Bench.NowNs() - Before, TBench::DefaultAccessTimeNs + 5'000'000u) << "one idle step when unknown";
    EXPECT_EQ(uint64_t(Wall.Time.count()) + TBench::DefaultAccessTimeNs, Bench.NowNs())
        << "the host slept through each idle step";
}

using BusProbeOnBench = BenchFixture;

TEST_F(BusProbeOnBench, DecodesFramesInBothOrdersWithTheirDcLevels)
{
    PortOut(Bench, DataPort, 0x0C);
    Bench.Plug(&Probe);
    TogglePortBit(Bench, DataPort, PinChipEnable);
    SPISend(Bench, 0x21, 8, 1);
    SetPortBit(Bench, DataPort, PinDC);
    SPISend(Bench, 0x80, 8, 1);
    SPISend(Bench, 0x01, 8, 0);
    SPISend(Bench, 0x5, 3, 1); // a partial byte
    TogglePortBit(Bench, DataPort, PinChipEnable);
    TogglePortBit(Bench, DataPort, PinChipEnable); // a second frame, still open

    ASSERT_EQ(Probe.Frames.size(), 2u);
    const auto& Bytes = Probe.Frames[0].Bytes;
    ASSERT_EQ(Bytes.size(), 3u);
    EXPECT_EQ(Bytes[0].MsbFirst, 0x21);
    EXPECT_EQ(Bytes[0].LsbFirst, 0x84);
    EXPECT_FALSE(Bytes[0].DC);
    EXPECT_TRUE(Bytes[1].DC);
    EXPECT_EQ(Bytes[2].LsbFirst, 0x01);
    EXPECT_EQ(Probe.Frames[0].TrailingBits, 3u);
    EXPECT_EQ(Probe.FrameTexts(), (std::vector<std::string>{"CE0 D/C0 21 D/C1 80 80 +3b CE1", "CE0"}));
}

TEST_F(BusProbeOnBench, DecodesBsyncMarkedStreamBytesOutsideFrames)
{
    PortOut(Bench, DataPort, 0x0C);
    Bench.Plug(&Probe);
    for (uint8_t Byte : {0x53, 0xEF, 0x6E, 0x3E})
        SPISendSync(Bench, Byte, 8, 1);
    SPISend(Bench, 0xFF, 8, 1); // not marked: not a stream byte
    EXPECT_EQ(Probe.StreamBytes, (std::vector<uint8_t>{0x53, 0xEF, 0x6E, 0x3E}));
    EXPECT_TRUE(Probe.Frames.empty());
    EXPECT_EQ(Probe.RisingEdges, 40u);
}

} // namespace
