#include "Vs10xxControl.h"

#include "DecoderTransactions.h"
#include "Vs10xxTransactions.h"

#include "port/Session.h"

#include <array>

uint16_t Vs10xxClockF(TVs10xxChip Chip)
{
    return Chip == TVs10xxChip::Vs1003 ? 0x9800 : 0x8800;
}

bool Vs10xxInitialise(TSession& Session, TVs10xxChip Chip)
{
    Vs10xxReset(Session);
    if (!Vs10xxWaitForDataRequest(Session, Vs10xxStartUpMs))
        return false;
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew);
    Vs10xxWriteRegister(Session, Vs10xx::ClockF, Vs10xxClockF(Chip));
    return Vs10xxWaitForDataRequest(Session, Vs10xxStartUpMs);
}

unsigned Vs10xxVersion(TSession& Session)
{
    return (Vs10xxReadRegister(Session, Vs10xx::Status) & Vs10xx::StatusVersionMask) >> Vs10xx::StatusVersionShift;
}

std::string Vs10xxInitialiseAndCheck(TSession& Session, TVs10xxChip Chip)
{
    const TVs10xxFacts Facts = Vs10xxFactsOf(Chip);
    if (!Vs10xxInitialise(Session, Chip))
        return std::string("DREQ never rose after the reset: no ") + Facts.Name + " answers, or one held in reset";
    const unsigned Version = Vs10xxVersion(Session);
    if (Version != Facts.Version)
        return "SCI_STATUS says version " + std::to_string(Version) + ", not the " + Facts.Name + "'s "
            + std::to_string(Facts.Version);
    return {};
}

std::string VolumeText(uint8_t Steps)
{
    const std::string Label = VolumeDecibels(Steps, '.');
    return Label.substr(0, Label.rfind(' ')) + " dB";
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
    Vs10xxSoftwareReset(Session);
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
