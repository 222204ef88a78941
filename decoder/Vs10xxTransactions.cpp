#include "Vs10xxTransactions.h"

#include "DecoderTransactions.h"

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

#include <array>

// The SCI frame is the VS1001's.
void Vs10xxWriteRegister(TSession& Session, uint8_t Register, uint16_t Value)
{
    Vs1001WriteRegister(Session, Register, Value, TWordForm::OneWord);
}

uint16_t Vs10xxReadRegister(TSession& Session, uint8_t Register)
{
    return Vs1001ReadRegister(Session, Register);
}

void Vs10xxSendData(TSession& Session, const uint8_t* Bytes, size_t Count)
{
    TPortBackend& Port = Session.Port();
    ClearPortBit(Port, DataPort, PinDC);
    for (size_t I = 0; I < Count; ++I)
        SPISend(Port, Bytes[I], 8, 1);
    SetPortBit(Port, DataPort, PinDC);
}

void Vs10xxWriteWram(TSession& Session, uint16_t Address, uint16_t Value)
{
    Vs10xxWriteRegister(Session, Vs10xx::WramAddr, Address);
    Vs10xxWriteRegister(Session, Vs10xx::Wram, Value);
}

uint16_t Vs10xxReadWram(TSession& Session, uint16_t Address)
{
    Vs10xxWriteRegister(Session, Vs10xx::WramAddr, Address);
    return Vs10xxReadRegister(Session, Vs10xx::Wram);
}

void Vs10xxReset(TSession& Session)
{
    TPortBackend& Port = Session.Port();
    PortOut(Port, DataPort, 0);
    PortOut(Port, DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable | 1u << PinDC));
}

bool Vs10xxLinesAtRest(TSession& Session)
{
    SetPortBit(Session.Port(), DataPort, PinDC);
    return Vs10xxWaitForDataRequest(Session, Vs10xxStartUpMs);
}

bool Vs10xxSoftwareReset(TSession& Session, uint32_t TimeoutMs)
{
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmReset);
    return Vs10xxWaitForDataRequest(Session, TimeoutMs);
}

bool Vs10xxWaitForDataRequest(TSession& Session, uint32_t TimeoutMs)
{
    const uint32_t Start = Session.Clock().Milliseconds();
    while (!GetPortBit(Session.Port(), StatusPort, PinDataRequest))
        if (Session.Clock().Milliseconds() - Start > TimeoutMs)
            return false;
    return true;
}

namespace {
// Layer III bit rates in kbit/s: MPEG-1, then MPEG-2 and 2.5.
constexpr std::array<unsigned, 16> Mpeg1Rates = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<unsigned, 16> Mpeg2Rates = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
} // namespace

std::string Vs10xxStreamInfoText(uint16_t AuData, uint16_t Hdat0, uint16_t Hdat1)
{
    std::string Text;
    if (Hdat1 == Vs10xx::Hdat1Ogg || Hdat1 == Vs10xx::Hdat1Wav) {
        Text = Hdat1 == Vs10xx::Hdat1Ogg ? "Ogg Vorbis " : "WAV ";
        Text += std::to_string(Hdat0 * 8u / 1000u) + "Kbits/s ";
    } else if ((Hdat1 & 0xFFE0u) == 0xFFE0u) {
        const bool Mpeg1 = (Hdat1 & 0x18u) == 0x18u;
        Text = "MP3 " + std::to_string((Mpeg1 ? Mpeg1Rates : Mpeg2Rates)[Hdat0 >> 12]) + "Kbits/s ";
    }
    return Text + std::to_string(AuData & 0xFFFEu) + " Hz " + ((AuData & 1u) ? "Stereo " : "Mono ");
}
