/*
 * Drives the decoder chip through one session: start-up, sine test, volume and status. Each
 * function turns its request into register or stream transactions, and the two readers pass the
 * raw register value to a text formatter.
 */
#include "DecoderControl.h"

#include "DecoderTransactions.h"

#include "port/Session.h"

#include <array>

void Vs1001Initialise(TSession& Session, TCrystal Crystal)
{
    Vs1001Reset(Session);
    Session.Clock().Pause(100);
    Vs1001WriteRegister(Session, Vs1001::ClockF,
        Crystal == TCrystal::Mhz12_288 ? Vs1001::ClockF12288kHz : Vs1001::ClockF24576kHz, TWordForm::OneWord);
}

void Vs1001SineTest(TSession& Session, bool On)
{
    static constexpr std::array<uint8_t, 8> Start = {0x53, 0xEF, 0x6E, 0x3E, 0x00, 0x00, 0x00, 0x00};
    static constexpr std::array<uint8_t, 8> End = {0x45, 0x78, 0x69, 0x74, 0x00, 0x00, 0x00, 0x00};
    // Both arrays need the same length, or the conditional would have no common type.
    for (uint8_t Byte : On ? Start : End)
        Vs1001StreamByte(Session, Byte);
}

void Vs1001SetVolume(TSession& Session, uint8_t Left, uint8_t Right)
{
    // Left fills the high byte: 20 and 40 give 5160, or 0x1428. Two bytes can't exceed 16 bits.
    Vs1001WriteRegister(Session, Vs1001::Volume, static_cast<uint16_t>(Left * 256 + Right), TWordForm::TwoBytes);
}

std::string ReadDecodeTime(TSession& Session)
{
    return DecodeTimeText(Vs1001ReadRegister(Session, Vs1001::DecodeTime));
}

std::string ReadStreamInfo(TSession& Session)
{
    return StreamInfoText(Vs1001ReadRegister(Session, Vs1001::AuData));
}
