// A backend that holds writes sends them, in order, before it answers a status
// read, before every wait and pause, before messages are processed, and when
// it closes. Each test gives a wrong answer if that flush comes late.
#include "decoder/DecoderControl.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SpiFrames.h"
#include "support/AdapterRig.h"

#include <gtest/gtest.h>

namespace {

using TDevice = TSimulatedBench::TDevice;

class HeldWrites : public ::testing::Test {
protected:
    void Start(TDevice Device)
    {
        Rig.Sim.Pin(Device);
        ASSERT_TRUE(OpenPortAccess(Session)) << Rig.Backend->OpenFailure();
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    }
    static std::array<uint8_t, 504> Picture()
    {
        std::array<uint8_t, 504> Bytes{};
        for (size_t I = 0; I < Bytes.size(); ++I)
            Bytes[I] = static_cast<uint8_t>(I * 7 + 3);
        return Bytes;
    }

    TAdapterRig Rig{TAdapterKind::Ftdi};
    TSession Session{*Rig.Backend, Rig.Clock()};
};

// Write enable, bit-banged and held, then the status bit-banged: the chip
// must have had the write enable before it answers.
TEST_F(HeldWrites, AStatusReadIsAnsweredAfterWhatWasHeld)
{
    Start(TDevice::SpiFlash);
    TBitBangSpiFrames Frames(Session.Port());
    const uint8_t WriteEnable = 0x06;
    const uint8_t ReadStatus = 0x05;
    Frames.Begin();
    Frames.Send(&WriteEnable, 1);
    Frames.End();
    const uint64_t TripsBefore = Rig.RoundTrips();
    uint8_t Status = 0;
    Frames.Begin();
    Frames.Send(&ReadStatus, 1);
    Frames.Receive(&Status, 1);
    Frames.End();
    EXPECT_EQ(Status, 0x02) << "write enabled, as the chip saw the held 06 first";
    EXPECT_EQ(Rig.RoundTrips() - TripsBefore, 8u) << "one round trip a bit read, the held writes going with it";
}

// Reset, 100 ms for the decoder to start, CLOCKF: if the reset waited past the
// pause, the decoder would still be starting up when DREQ is read.
TEST_F(HeldWrites, AWaitComesAfterWhatWasHeld)
{
    Start(TDevice::Decoder);
    Vs1001Initialise(Session, TCrystal::Mhz24_576);
    EXPECT_TRUE(GetPortBit(Session.Port(), StatusPort, PinDataRequest)) << "DREQ high: the chip started in the pause";
}

TEST_F(HeldWrites, MessagesAreProcessedAfterWhatWasHeld)
{
    Start(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
    std::array<uint8_t, 504> Seen{};
    Session.SetMessagePump([&] { Seen = Rig.Sim.Lcd.Ram(); });
    Session.ProcessMessages();
    EXPECT_EQ(Seen, Picture()) << "a window repainting now shows the frame the panel has";
}

TEST_F(HeldWrites, ClosingSendsWhatIsHeld)
{
    Start(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
    ClosePortAccess(Session);
    EXPECT_EQ(Rig.Sim.Lcd.Ram(), Picture());
}

TEST_F(HeldWrites, ReadingTheDataRegisterBackIsRefusedWithAReason)
{
    try {
        Session.SetPortReads(TSession::TPortReads::ReadBack);
        ADD_FAILURE() << "read-back accepted on a backend that holds writes";
    } catch (const TPortError& Refusal) {
        EXPECT_STREQ(Refusal.what(),
            "port reads cannot be read back on FT232H MODEL1 (model): it holds writes and sends them together");
    }
    EXPECT_EQ(Session.PortReads(), TSession::TPortReads::Cached);
}

} // namespace
