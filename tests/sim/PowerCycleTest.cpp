// Switching the bench off and on brings every device back to its power-on
// state: what each chip keeps across it and what it loses.
#include "decoder/DecoderTransactions.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/ChipEnableFrameSend.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using TDevice = TSimulatedBench::TDevice;

class PowerCycle : public ::testing::Test {
protected:
    PowerCycle()
    {
        PortOut(Sim.Bench, DataPort, 0x0C); // RES and chip enable high: the reset pulse of power-on ends
    }

    TSimulatedBench Sim;
    TSession Session{Sim.Bench, Sim.Bench.Clock()};
};

TEST_F(PowerCycle, EveryDeviceStartsAsAtPowerOnAndTheFlashKeepsItsCells)
{
    Sim.Pin(TDevice::Lcd);
    ClearPortBit(Sim.Bench, DataPort, PinReset);
    SetPortBit(Sim.Bench, DataPort, PinReset);
    SendFrame(Session.Port(), {0x21, 0xC8, 0x20, 0x0C});
    SendFrame(Session.Port(), {0x00, 0x00, 0x00}, true);
    ASSERT_TRUE(Sim.Lcd.ResetSincePowerOn());
    const auto LcdRam = Sim.Lcd.Ram();

    Sim.Pin(TDevice::SpiFlash);
    const uint8_t Image[] = {0x5A};
    Sim.Flash.LoadImage(Image, 1);
    SendFrame(Session.Port(), {0x06});
    ASSERT_TRUE(Sim.Flash.Status(Sim.Bench.NowNs()) & TSpiFlash::StatusWriteEnabled);

    Sim.Pin(TDevice::Decoder);
    Sim.Bench.Advance(Sim.Decoder.StartUpNs());
    Vs1001WriteRegister(Session, Vs1001::Volume, 0x2020, TWordForm::OneWord);
    ASSERT_TRUE(GetPortBit(Sim.Bench, StatusPort, PinDataRequest));

    Sim.PowerCycle();
    const uint64_t On = Sim.Bench.NowNs();

    EXPECT_FALSE(Sim.Lcd.ResetSincePowerOn());
    EXPECT_EQ(Sim.Lcd.Vop(), 0);
    EXPECT_NE(Sim.Lcd.Ram(), LcdRam) << "the RAM came up with new noise";
    EXPECT_EQ(Sim.Flash.Status(On), 0) << "write enable is gone";
    EXPECT_EQ(Sim.Flash.Memory()[0], 0x5A);
    EXPECT_EQ(Sim.Decoder.Register(Vs1001::Volume), 0);
    EXPECT_FALSE(GetPortBit(Sim.Bench, StatusPort, PinDataRequest)) << "the decoder starts up";
    EXPECT_EQ(Sim.Decoder.NextInputChangeNs(Sim.Bench.NowNs()), On + Sim.Decoder.StartUpNs());

    // Power-on noise differs from one power-on to the next.
    const auto FirstNoise = Sim.Lcd.Ram();
    Sim.PowerCycle();
    EXPECT_NE(Sim.Lcd.Ram(), FirstNoise);
}

} // namespace
