#include "Vs10xxControl.h"

#include "DecoderTransactions.h"
#include "Vs10xxTransactions.h"

#include "port/Session.h"

#include <array>

namespace {
// Longest start-up (22000 XTALI cycles at 12 MHz) with room to spare.
constexpr uint32_t StartUpTimeoutMs = 50;
} // namespace

uint16_t Vs10xxClockF(TVs10xxChip Chip)
{
    return Chip == TVs10xxChip::Vs1003 ? 0x9800 : 0x8800;
}

bool Vs10xxInitialise(TSession& Session, TVs10xxChip Chip)
{
    Vs10xxReset(Session);
    if (!Vs10xxWaitForDataRequest(Session, StartUpTimeoutMs))
        return false;
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew);
    Vs10xxWriteRegister(Session, Vs10xx::ClockF, Vs10xxClockF(Chip));
    return Vs10xxWaitForDataRequest(Session, StartUpTimeoutMs);
}

unsigned Vs10xxVersion(TSession& Session)
{
    return (Vs10xxReadRegister(Session, Vs10xx::Status) & Vs10xx::StatusVersionMask) >> Vs10xx::StatusVersionShift;
}

void Vs10xxSetVolume(TSession& Session, uint8_t Left, uint8_t Right)
{
    Vs10xxWriteRegister(Session, Vs10xx::Volume, static_cast<uint16_t>(Left << 8 | Right));
}

void Vs10xxSineTest(TSession& Session, bool On)
{
    static constexpr std::array<uint8_t, 8> Start = {0x53, 0xEF, 0x6E, 0x44, 0, 0, 0, 0};
    static constexpr std::array<uint8_t, 8> End = {0x45, 0x78, 0x69, 0x74, 0, 0, 0, 0};
    if (On)
        Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmTests);
    const auto& Bytes = On ? Start : End;
    Vs10xxSendData(Session, Bytes.data(), Bytes.size());
    if (!On)
        Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew);
}

void Vs10xxLeaveMidiMode(TSession& Session)
{
    Vs10xxWriteWram(Session, Vs10xx::GpioDirection, 0x0003);
    Vs10xxWriteWram(Session, Vs10xx::GpioOutput, 0x0000);
    Session.Clock().Pause(100);
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmReset);
    Vs10xxWaitForDataRequest(Session, StartUpTimeoutMs);
}

std::string Vs10xxReadDecodeTime(TSession& Session)
{
    return DecodeTimeText(Vs10xxReadRegister(Session, Vs10xx::DecodeTime));
}

std::string Vs10xxReadStreamInfo(TSession& Session)
{
    const uint16_t AuData = Vs10xxReadRegister(Session, Vs10xx::AuData);
    const uint16_t Hdat0 = Vs10xxReadRegister(Session, Vs10xx::Hdat0);
    return Vs10xxStreamInfoText(AuData, Hdat0, Vs10xxReadRegister(Session, Vs10xx::Hdat1));
}
