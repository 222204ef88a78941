#include "decoder/DecoderControl.h"
#include "decoder/Player.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "support/BusProbe.h"
#include "support/MemorySource.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Whoever runs the player, as a test sees it: counts the pumps, can ask for a
// stop at a given pump, keeps the texts shown.
class TRecordingHost final : public TPlayerHost {
public:
    void ProcessMessages() override
    {
        if (++Pumps == StopAtPump)
            Stop = true;
    }
    bool StopRequested() override { return Stop; }
    bool ReadTimeWanted() override { return ReadTime; }
    void ShowReadTime(const std::string& DecodeTime, const std::string& StreamInfo) override
    {
        Shown.push_back(DecodeTime + "|" + StreamInfo);
    }

    int Pumps = 0;
    int StopAtPump = -1;
    bool Stop = false;
    bool ReadTime = true;
    std::vector<std::string> Shown;
};

std::vector<uint8_t> Counting(size_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    for (size_t I = 0; I < Count; ++I)
        Bytes[I] = static_cast<uint8_t>(I * 7 + 1);
    return Bytes;
}

// The player loop with no window: the probe stands in for the decoder and
// answers register reads with SO high (0xFFFF). Chip enable rests high.
class PlayerCore : public ::testing::Test {
protected:
    PlayerCore()
    {
        Bench.Plug(&Probe);
        PortOut(Bench, DataPort, 0x0C);
        Probe.Clear();
    }

    std::vector<uint8_t> Play(const std::vector<uint8_t>& File, uint32_t DataRequestTimeoutMs = 0)
    {
        TMemorySource Source(File);
        const TPlayed Played = PlayStream(Session, Source, Host, DataRequestTimeoutMs);
        End = Played.End;
        BytesSent = Played.BytesSent;
        return Probe.StreamBytes;
    }

    TBench Bench;
    TBusProbe Probe;
    TSession Session{Bench, Bench.Clock()};
    TRecordingHost Host;
    TPlayEnd End = TPlayEnd::Finished;
    int64_t BytesSent = 0;
};

TEST_F(PlayerCore, SendsTheFileInBurstsThenResetsAndSendsZerosReadingTimeAfterEachChunk)
{
    const struct {
        size_t Size;
        int Pumps; // one per burst of 32
        size_t TimesRead; // one per chunk of 8192
    } Cases[] = {{0, 0, 1}, {1, 1, 1}, {100, 4, 1}, {8192, 256, 1}, {8193, 257, 2}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Size);
        Probe.Clear();
        Host = {};
        const std::vector<uint8_t> File = Counting(Case.Size);
        std::vector<uint8_t> Expected = File;
        Expected.insert(Expected.end(), 2048, 0);
        EXPECT_EQ(Play(File), Expected);
        EXPECT_EQ(Host.Pumps, Case.Pumps);
        ASSERT_EQ(Host.Shown.size(), Case.TimesRead);
        EXPECT_EQ(Host.Shown[0], "1092:15|511Kbits/s Unknown Stereo ");
        // Per chunk read: DECODE_TIME, AUDATA; then the software reset.
        ASSERT_EQ(Probe.Frames.size(), 2 * Case.TimesRead + 1);
        EXPECT_EQ(Probe.FrameTexts().back(), "CE0 D/C0 02 00 00 04 CE1");
    }
}

TEST_F(PlayerCore, AStopEndsAtTheNextBurstAndStillResetsTheChip)
{
    Host.ReadTime = false;
    Host.StopAtPump = 3;
    const std::vector<uint8_t> File = Counting(300);
    std::vector<uint8_t> Expected(File.begin(), File.begin() + 96);
    Expected.insert(Expected.end(), 2048, 0);
    EXPECT_EQ(Play(File), Expected) << "the burst in hand goes out, no more";
    EXPECT_EQ(End, TPlayEnd::Stopped);
    EXPECT_EQ(BytesSent, 96);
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 02 00 00 04 CE1"});
}

// A decoder that never asks for data: with a timeout the player gives up
// after that much bench time and still resets it; the first burst in hand
// never went out.
TEST_F(PlayerCore, DreqHeldLowPastTheTimeoutEndsThePlaybackAndStillResetsTheChip)
{
    Host.ReadTime = false;
    const std::vector<uint8_t> File = Counting(300);
    // DREQ drops for good after the first burst.
    Probe.DataRequestRule = [](const TBusProbe& Seen) { return Seen.StreamBytes.size() < 32; };
    const uint64_t Start = Bench.NowNs();
    std::vector<uint8_t> Expected(File.begin(), File.begin() + 32);
    Expected.insert(Expected.end(), 2048, 0);
    EXPECT_EQ(Play(File, 50), Expected);
    EXPECT_EQ(End, TPlayEnd::DataRequestTimedOut);
    EXPECT_EQ(BytesSent, 32) << "the bytes that reached the chip, not those read";
    EXPECT_GE(Bench.NowNs() - Start, 50'000'000u) << "it waited the whole timeout";
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 02 00 00 04 CE1"});
}

TEST_F(PlayerCore, AWholeFileEndsAsFinished)
{
    Play(Counting(100));
    EXPECT_EQ(End, TPlayEnd::Finished);
}

TEST_F(PlayerCore, WaitsForDreqPumpingMessagesBeforeEachBurst)
{
    Host.ReadTime = false;
    int Looks = 0;
    // DREQ low for the first three looks of each burst.
    Probe.DataRequestRule = [&Looks](const TBusProbe&) { return ++Looks % 4 == 0; };
    Play(Counting(64));
    EXPECT_EQ(Host.Pumps, 8) << "two bursts, four looks each";
}

// A pipe whose writer is slow: some reads give nothing before the end. Those
// put nothing more on the wire (no extra time read), but let messages and a
// stop in while it waits.
class TSlowPipe final : public TStreamSource {
public:
    TSlowPipe(std::vector<uint8_t> Bytes, int EmptyReadsBetween, int EmptyReadsFirst = 0)
        : Written(std::move(Bytes), 5000)
        , Empty(EmptyReadsBetween)
        , Waiting(EmptyReadsFirst)
    {
    }
    int64_t Read(uint8_t* Buffer, int64_t Max) override
    {
        if (Waiting-- > 0)
            return 0;
        Waiting = Empty;
        return Written.Read(Buffer, Max);
    }
    bool AtEnd() override { return Written.AtEnd(); }

private:
    TMemorySource Written;
    int Empty;
    int Waiting;
};

TEST_F(PlayerCore, ReadsThatGiveNothingYetWaitWithoutChangingTheWire)
{
    const std::vector<uint8_t> File = Counting(12000);
    TSlowPipe Steady(File, 0);
    PlayStream(Session, Steady, Host);
    const std::vector<uint8_t> SteadyWire = Probe.StreamBytes;
    const auto SteadyFrames = Probe.FrameTexts();
    const int SteadyPumps = Host.Pumps;

    Probe.Clear();
    Host = {};
    TSlowPipe Slow(File, 3);
    End = PlayStream(Session, Slow, Host).End;
    EXPECT_EQ(End, TPlayEnd::Finished);
    EXPECT_EQ(Probe.StreamBytes, SteadyWire);
    EXPECT_EQ(Probe.FrameTexts(), SteadyFrames) << "no time read for a read that gave nothing";
    EXPECT_EQ(Host.Pumps, SteadyPumps + 3 * 2) << "each empty read between the three pieces pumps once";

    // Stopped while waiting on the pipe: the chip is still reset.
    Probe.Clear();
    Host = {};
    Host.ReadTime = false;
    Host.StopAtPump = 1;
    TSlowPipe Stalled(File, 0, 1000);
    End = PlayStream(Session, Stalled, Host).End;
    EXPECT_EQ(End, TPlayEnd::Stopped);
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 02 00 00 04 CE1"});
}

} // namespace
