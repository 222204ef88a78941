/*
 * Checks that the pin primitives translate into exact register accesses. A fake port keeps a
 * register file and logs reads and writes in order, so a test can compare the whole access
 * sequence and not just the final value. Changing one pin must read the register, alter one bit
 * and write the whole byte back. Used directly on a port, the primitives keep no copy of the
 * register between calls.
 */
#include "port/ParallelPortFunctions.h"
#include "port/PortBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A port that records every access and lets the test say what reads return.
class TRecordingBackend final : public TPortBackend {
public:
    std::string Describe() const override { return "a test port"; }
    struct TAccess {
        char Kind; // 'R' or 'W'
        uint16_t Port;
        uint8_t Value;
        // Compares kind, port and value together, which lets a whole log be checked against an
        // expected list in one step.
        bool operator==(const TAccess&) const = default;
    };

    uint8_t Read(uint16_t Port) override
    {
        const uint8_t Value = Registers[Port];
        Accesses.push_back({'R', Port, Value});
        return Value;
    }
    void Write(uint16_t Port, uint8_t Value) override
    {
        // Logged in call order with reads, so a write before its read would fail the comparison.
        Accesses.push_back({'W', Port, Value});
        Registers[Port] = Value;
    }
    bool Open() override { return true; }
    bool Close() override { return true; }

    // One entry for each 16-bit port number, so indexing needs no range check.
    std::vector<uint8_t> Registers = std::vector<uint8_t>(65536, 0);
    std::vector<TAccess> Accesses;
};

class PinPrimitives : public ::testing::Test {
protected:
    TRecordingBackend Port;
};

struct TBitCase {
    const char* Name;
    uint8_t Before;
    std::function<void()> Operation;
    std::vector<TRecordingBackend::TAccess> Expected;
};

TEST_F(PinPrimitives, EachOperationIsOneReadThenOneWriteOfTheWholeRegister)
{
    using A = TRecordingBackend::TAccess;
    // Bit numbers count modulo 8, so 9 acts on bit 1, 255 on bit 7 and 10 on bit 2. 0x0A is 0000
    // 1010: toggling bit 1 gives 0x08 and toggling bit 2 gives 0x0E. Setting a set bit or clearing
    // a clear one still writes, so the access count does not depend on the old value.
    const std::vector<TBitCase> Cases = {
        {"set bit 9 acts on bit 1", 0x00, [this] { SetPortBit(Port, DataPort, 9); },
            {A{'R', DataPort, 0x00}, A{'W', DataPort, 0x02}}},
        {"set bit 255 acts on bit 7", 0x01, [this] { SetPortBit(Port, DataPort, 255); },
            {A{'R', DataPort, 0x01}, A{'W', DataPort, 0x81}}},
        {"set a set bit writes it again", 0x02, [this] { SetPortBit(Port, DataPort, 1); },
            {A{'R', DataPort, 0x02}, A{'W', DataPort, 0x02}}},
        {"toggle 1 on 0x0A", 0x0A, [this] { TogglePortBit(Port, DataPort, 1); },
            {A{'R', DataPort, 0x0A}, A{'W', DataPort, 0x08}}},
        {"toggle 2 on 0x0A", 0x0A, [this] { TogglePortBit(Port, DataPort, 2); },
            {A{'R', DataPort, 0x0A}, A{'W', DataPort, 0x0E}}},
        {"toggle 10 on 0x0A acts on bit 2", 0x0A, [this] { TogglePortBit(Port, DataPort, 10); },
            {A{'R', DataPort, 0x0A}, A{'W', DataPort, 0x0E}}},
        {"clear 3 on 0x0A", 0x0A, [this] { ClearPortBit(Port, DataPort, 3); },
            {A{'R', DataPort, 0x0A}, A{'W', DataPort, 0x02}}},
        {"clear a clear bit writes it again", 0xF0, [this] { ClearPortBit(Port, DataPort, 0); },
            {A{'R', DataPort, 0xF0}, A{'W', DataPort, 0xF0}}},
        {"clear 15 on 0xFF acts on bit 7", 0xFF, [this] { ClearPortBit(Port, DataPort, 15); },
            {A{'R', DataPort, 0xFF}, A{'W', DataPort, 0x7F}}},
        {"get bit 3 of 0x0A", 0x0A, [this] { EXPECT_TRUE(GetPortBit(Port, DataPort, 3)); }, {A{'R', DataPort, 0x0A}}},
        {"get bit 0 of 0x0A", 0x0A, [this] { EXPECT_FALSE(GetPortBit(Port, DataPort, 0)); }, {A{'R', DataPort, 0x0A}}},
        {"get bit 11 of 0x0A acts on bit 3", 0x0A, [this] { EXPECT_TRUE(GetPortBit(Port, DataPort, 11)); },
            {A{'R', DataPort, 0x0A}}},
        {"port out writes once", 0x55, [this] { PortOut(Port, DataPort, 0xA5); }, {A{'W', DataPort, 0xA5}}},
        {"port in reads once", 0x5A, [this] { EXPECT_EQ(PortIn(Port, DataPort), 0x5A); }, {A{'R', DataPort, 0x5A}}},
    };
    for (const TBitCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Set directly and not through a write, so the preparation stays out of the log.
        Port.Registers[DataPort] = Case.Before;
        Port.Accesses.clear();
        Case.Operation();
        EXPECT_EQ(Port.Accesses, Case.Expected);
    }
}

TEST_F(PinPrimitives, NothingIsCachedBetweenOperations)
{
    Port.Registers[DataPort] = 0x00;
    SetPortBit(Port, DataPort, PinClock);
    // Something else changes the register behind the primitives' back.
    Port.Registers[DataPort] = 0xF0;
    SetPortBit(Port, DataPort, PinData);
    // The register held 0x01 after the first call. A remembered value would give 0x03 here and
    // lose the outside change; a fresh read of 0xF0 gives 0xF2.
    EXPECT_EQ(Port.Registers[DataPort], 0xF2);
    EXPECT_FALSE(GetPortBit(Port, DataPort, PinClock));
}

TEST_F(PinPrimitives, StatusInputIsReadAsItArrives)
{
    // One input is raised at a time, which shows that the level is not inverted and that the two
    // inputs are not mixed up.
    Port.Registers[StatusPort] = 1u << PinDataIn;
    EXPECT_TRUE(GetPortBit(Port, StatusPort, PinDataIn));
    EXPECT_FALSE(GetPortBit(Port, StatusPort, PinDataRequest));
    Port.Registers[StatusPort] = 1u << PinDataRequest;
    EXPECT_FALSE(GetPortBit(Port, StatusPort, PinDataIn));
    EXPECT_TRUE(GetPortBit(Port, StatusPort, PinDataRequest));
}

} // namespace
