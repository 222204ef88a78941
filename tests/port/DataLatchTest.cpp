#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

#include "decoder/DecoderTransactions.h"
#include "sim/Bench.h"
#include "support/BusProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A port that counts every access by register, and whose data register
// another program may change behind the session's back.
class TCountingPort final : public TPortBackend {
public:
    std::string Describe() const override { return "a test port"; }
    uint8_t Read(uint16_t Port) override
    {
        ++Reads[Port - DataPort];
        return Port == DataPort ? Data : 0xFF;
    }
    void Write(uint16_t Port, uint8_t Value) override
    {
        ++Writes[Port - DataPort];
        if (Port == DataPort)
            Data = Value;
    }
    bool Open() override { return true; }
    bool Close() override { return true; }

    uint8_t Data = 0;
    int Reads[3] = {};
    int Writes[3] = {};
    int Accesses() const { return Reads[0] + Reads[1] + Reads[2] + Writes[0] + Writes[1] + Writes[2]; }
    void ResetCounts()
    {
        std::fill(std::begin(Reads), std::end(Reads), 0);
        std::fill(std::begin(Writes), std::end(Writes), 0);
    }
};

struct TAccessCase {
    const char* Name;
    TSession::TPortReads Reads;
    int PerBit;
    int PerStreamByte;
};

class DataLatch : public ::testing::TestWithParam<TAccessCase> { };

// Each pin operation reads the data register back before writing it, or
// takes its value from the last write: a bit is two clock inversions and the
// data line, a stream byte eight bits and BSYNC raised and lowered.
TEST_P(DataLatch, AccessesPerBitAndPerStreamByte)
{
    TCountingPort Port;
    TBench Clock;
    TSession Session(Port, Clock.Clock());
    Session.SetPortReads(GetParam().Reads);
    PortOut(Session.Port(), DataPort, 0x0C);

    Port.ResetCounts();
    SPISend(Session.Port(), 0xA5, 8, 1);
    EXPECT_EQ(Port.Accesses(), 8 * GetParam().PerBit);

    Port.ResetCounts();
    Vs1001StreamByte(Session, 0x3C);
    EXPECT_EQ(Port.Accesses(), GetParam().PerStreamByte);
    EXPECT_EQ(Port.Reads[1] + Port.Reads[2], 0) << "streaming reads neither status nor control";
}

INSTANTIATE_TEST_SUITE_P(Modes, DataLatch,
    ::testing::Values(TAccessCase{"ReadBack", TSession::TPortReads::ReadBack, 6, 52},
        TAccessCase{"Cached", TSession::TPortReads::Cached, 3, 26}),
    [](const ::testing::TestParamInfo<TAccessCase>& Info) { return std::string(Info.param.Name); });

// The same operations change the same lines in the same order either way.
TEST(DataLatchLines, TheWireIsTheSameCachedOrReadBack)
{
    std::vector<std::vector<std::string>> Changes;
    for (const auto Reads : {TSession::TPortReads::ReadBack, TSession::TPortReads::Cached}) {
        TBench Bench;
        TBusProbe Probe;
        Bench.Plug(&Probe);
        TSession Session(Bench, Bench.Clock());
        Session.SetPortReads(Reads);
        PortOut(Bench, DataPort, 0x0C);
        SPISend(Session.Port(), 0x9F, 8, 1);
        SPIRead(Session.Port(), 16, 0);
        SPISendSync(Session.Port(), 0x5A, 8, 1);
        TogglePortBit(Session.Port(), DataPort, PinChipEnable);
        Changes.push_back(Probe.Changes);
    }
    EXPECT_FALSE(Changes[0].empty());
    EXPECT_EQ(Changes[0], Changes[1]);
}

// Cached, the first read after opening or after switching reaches the port
// once; later ones do not, so a change made by another program is seen only
// by reading back.
TEST(DataLatchLines, CachedReadsAskThePortOnlyAfterOpeningOrSwitching)
{
    TCountingPort Port;
    TBench Clock;
    TSession Session(Port, Clock.Clock());
    ASSERT_TRUE(OpenPortAccess(Session));
    Port.Data = 0x0C;
    EXPECT_EQ(PortIn(Session.Port(), DataPort), 0x0C);
    Port.Data = 0x1F; // another program wrote the port
    EXPECT_EQ(PortIn(Session.Port(), DataPort), 0x0C);
    EXPECT_EQ(Port.Reads[0], 1);

    Session.SetPortReads(TSession::TPortReads::ReadBack);
    EXPECT_EQ(PortIn(Session.Port(), DataPort), 0x1F);
    SetPortBit(Session.Port(), DataPort, PinData);
    EXPECT_EQ(Port.Data, 0x1F);

    Session.SetPortReads(TSession::TPortReads::Cached);
    Port.Data = 0x04;
    SetPortBit(Session.Port(), DataPort, PinClock);
    EXPECT_EQ(Port.Data, 0x05) << "the switch asked the port again";
    Port.Data = 0x10;
    ASSERT_TRUE(OpenPortAccess(Session));
    EXPECT_EQ(PortIn(Session.Port(), DataPort), 0x10) << "so did opening it again";
    EXPECT_TRUE(GetPortBit(Session.Port(), StatusPort, PinDataIn)) << "status is always read";
    EXPECT_EQ(Port.Reads[1], 1);
}

} // namespace
