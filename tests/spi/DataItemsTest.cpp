/*
 * Runs data items against a simulated bench and checks both ends: the clock edges and data bits a
 * probe sees on the wire, and the lines and gauge steps reported to a recording host. An item is a
 * hex constant, a V item that sends a host field, or an R item that reads words. The probe and
 * host accumulate what they see, so tests that loop over cases clear them between runs.
 */
#include "spi/DataItems.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "support/BusProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Takes bits from the lowest up and pushes each in from the right, so bit 0 ends on top: 0x80
// gives 0x01.
uint8_t Reversed(uint8_t Byte)
{
    uint8_t Result = 0;
    for (int Bit = 0; Bit < 8; ++Bit)
        Result = static_cast<uint8_t>(Result << 1 | ((Byte >> Bit) & 1));
    return Result;
}

// Blanks, a sign, a 0x prefix and trailing characters, which strtoul would tolerate, all give zero
// here. Nine digits also give zero rather than a truncated value.
TEST(HexValue, ReadsUnsignedHexOfEitherCaseAndGivesZeroForAnythingElse)
{
    const std::pair<const char*, uint32_t> Cases[] = {
        {"", 0},
        {"5", 5},
        {"a5", 0xA5},
        {"A5", 0xA5},
        {"1FF", 0x1FF},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"G1", 0},
        {" 1", 0},
        {"1 ", 0},
        {"-1", 0},
        {"0x10", 0},
        {"100000000", 0},
        {"0001", 1},
        {"v1", 0},
    };
    for (const auto& [Text, Value] : Cases)
        EXPECT_EQ(HexValue(Text), Value) << '"' << Text << '"';
}

// The page as data items see it, keeping what they report.
class TRecordingHost final : public TDataItemHost {
public:
    // Fields are numbered from 1. A number outside 1 to 4 makes at() throw, so a test also fails
    // if an item asks for a field that does not exist.
    std::string DataField(int Field) override { return Fields.at(static_cast<size_t>(Field - 1)); }
    uint8_t ReadWordBits() override { return Bits; }
    void AddInputLine(const std::string& Line) override { Lines.push_back(Line); }
    void SetGaugeRange(int Minimum, int Maximum) override { Ranges.push_back({Minimum, Maximum}); }
    void SetGaugeProgress(int Progress) override { Progress_.push_back(Progress); }
    // Stays true once the limit is reached, as the lines are not removed, so the read and the list
    // around it both get the same answer.
    bool StopRequested() override { return StopAfterLines && Lines.size() >= StopAfterLines; }

    std::array<std::string, 4> Fields;
    size_t StopAfterLines = 0; // 0: never
    uint8_t Bits = 8;
    std::vector<std::string> Lines;
    std::vector<std::pair<int, int>> Ranges;
    std::vector<int> Progress_;
};

class DataItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the probe is plugged in, so this write happens while no device is attached.
        PortOut(Bench, DataPort, 0x0C);
        Bench.Plug(&Probe);
    }

    // The bytes that went out, MSB first, from the data line at each rising edge.
    std::vector<uint8_t> BytesSent() const
    {
        std::vector<uint8_t> Bytes;
        // A final group of fewer than eight bits is dropped here, which is why the sending test
        // also compares the number of clock edges.
        for (size_t I = 0; I + 8 <= Probe.DataBits.size(); I += 8) {
            uint8_t Byte = 0;
            for (size_t B = 0; B < 8; ++B)
                Byte = static_cast<uint8_t>(Byte << 1 | (Probe.DataBits[I + B] ? 1 : 0));
            Bytes.push_back(Byte);
        }
        return Bytes;
    }

    TBench Bench;
    TBusProbe Probe;
    TRecordingHost Host;
};

struct TSendCase {
    const char* Item;
    uint8_t Order;
    std::vector<uint8_t> Sent; // the values sent
};

TEST_F(DataItems, ConstantsAndVariablesSendOneByteEach)
{
    // V5 and V name no existing field and must send zero without asking the host. V10001 still
    // reaches field 1, so the high digits of the number are lost. Lower-case v and r are not
    // prefixes: such items count as bad hex and send zero.
    Host.Fields = {"3C", "", "7", "G"};
    const TSendCase Cases[] = {
        {"5", 1, {0x05}},
        {"A5", 1, {0xA5}},
        {"a5", 1, {0xA5}},
        {"1FF", 1, {0xFF}},
        {"XY", 1, {0x00}},
        {"v1", 1, {0x00}},
        {"r5", 1, {0x00}},
        {"80", 0, {0x80}},
        {"V1", 1, {0x3C}},
        {"V1", 0, {0x3C}},
        {"V01", 1, {0x3C}},
        {"V2", 1, {0x00}},
        {"V3", 1, {0x07}},
        {"V4", 1, {0x00}},
        {"V5", 1, {0x00}},
        {"V", 1, {0x00}},
        {"V10001", 1, {0x3C}},
        {"", 1, {}},
    };
    for (const TSendCase& Case : Cases) {
        SCOPED_TRACE(Case.Item);
        Probe.Clear();
        SendDataItem(Bench, Case.Item, Case.Order, Host);
        std::vector<uint8_t> Expected = Case.Sent;
        // LSB first puts the byte's bits on the wire the other way round.
        if (Case.Order == 0)
            for (uint8_t& Byte : Expected)
                Byte = Reversed(Byte);
        EXPECT_EQ(BytesSent(), Expected);
        EXPECT_EQ(Probe.RisingEdges, 8 * Case.Sent.size());
    }
    EXPECT_TRUE(Host.Lines.empty());
}

TEST_F(DataItems, VariablesReadTheirFieldWhenTheyRun)
{
    Host.Fields[1] = "11";
    SendDataItem(Bench, "V2", 1, Host);
    Host.Fields[1] = "22";
    SendDataItem(Bench, "V2", 1, Host);
    EXPECT_EQ(BytesSent(), (std::vector<uint8_t>{0x11, 0x22}));
}

struct TReadCase {
    const char* Item;
    uint8_t Bits;
    std::vector<std::string> Lines;
    unsigned Edges;
};

TEST_F(DataItems, ReadsListWordsFourToALineWithATrailingBlank)
{
    // SO alternates high and low every eight clock pulses: FF, 00, FF, ...
    Probe.SerialOutRule = [](const TBusProbe& P) { return (P.RisingEdges / 8) % 2 == 0; };
    // Edges are the count times the word size: R5 at 16 bits takes 80. Its first four words fill
    // one line and the fifth starts another, and each 16-bit word spans one high and one low
    // group, giving FF00.
    const TReadCase Cases[] = {
        {"R0", 8, {}, 0},
        {"R", 8, {}, 0},
        {"RG", 8, {}, 0},
        {"R80000000", 8, {}, 0}, // a negative count reads nothing
        {"R1", 8, {"FF "}, 8},
        {"R1", 16, {"FF00 "}, 16},
        {"R4", 8, {"FF 00 FF 00 "}, 32},
        {"R5", 8, {"FF 00 FF 00 ", "FF "}, 40},
        {"R8", 8, {"FF 00 FF 00 ", "FF 00 FF 00 "}, 64},
        {"R5", 16, {"FF00 FF00 FF00 FF00 ", "FF00 "}, 80},
    };
    for (const TReadCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Item << " at " << int(Case.Bits) << " bits");
        Probe.Clear();
        Host.Lines.clear();
        Host.Bits = Case.Bits;
        SendDataItem(Bench, Case.Item, 1, Host);
        EXPECT_EQ(Host.Lines, Case.Lines);
        EXPECT_EQ(Probe.RisingEdges, Case.Edges);
    }
}

TEST_F(DataItems, AReadRunsTheGaugeFromZeroToCountMinusOneAndBackToZero)
{
    // Five words number 0 to 4, and the final 0 is the reset after the last one.
    SendDataItem(Bench, "R5", 1, Host);
    EXPECT_EQ(Host.Ranges, (std::vector<std::pair<int, int>>{{0, 4}}));
    EXPECT_EQ(Host.Progress_, (std::vector<int>{0, 1, 2, 3, 4, 0}));

    Host.Ranges.clear();
    Host.Progress_.clear();
    SendDataItem(Bench, "R0", 1, Host);
    EXPECT_TRUE(Host.Ranges.empty()) << "a count of 0 leaves the gauge alone";
    EXPECT_TRUE(Host.Progress_.empty());
}

TEST_F(DataItems, ReadCountTakesDataTwoAsHighDigits)
{
    // "Read X Byte(s)" with Data 2 = 01 and Data 1 = 02 makes R0102: 258 words.
    SendDataItem(Bench, "R0102", 1, Host);
    // 258 words make 64 full lines and one of two words. The size check is fatal because back()
    // needs a line to exist.
    ASSERT_EQ(Host.Lines.size(), 65u);
    EXPECT_EQ(Host.Lines.back(), "FF FF ");
}

// Asked to stop, a long read ends at the end of a line and the list after
// that item; the frame still closes.
TEST_F(DataItems, AStopEndsAReadAtTheEndOfALineAndTheListAfterIt)
{
    TSession Session(Bench, Bench.Clock());
    // R100 is hex for 256 words, or 64 lines, so stopping after two lines cuts it well short. The
    // 9F behind it would show as eight more clock edges.
    Host.StopAfterLines = 2;
    SendDataList(Session, {"03", "R100", "9F"}, 1, Host);
    EXPECT_EQ(Host.Lines.size(), 2u);
    EXPECT_EQ(Probe.RisingEdges, 8u + 8 * 8) << "the command, two lines of four words, and no 9F";
    EXPECT_EQ(PortIn(Bench, DataPort) & (1u << PinChipEnable), 1u << PinChipEnable) << "the frame is closed";
}

} // namespace
