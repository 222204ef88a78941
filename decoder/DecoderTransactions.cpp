#include "DecoderTransactions.h"

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"

void Vs1001WriteRegister(uint8_t Register, uint16_t Value, TWordForm Form)
{
    TogglePortBit(DataPort, PinChipEnable);
    SPISend(Vs1001::OpWrite, 8, 1);
    SPISend(Register, 8, 1);
    if (Form == TWordForm::OneWord) {
        SPISend(Value, 16, 1);
    } else {
        SPISend(static_cast<uint16_t>(Value >> 8), 8, 1);
        SPISend(static_cast<uint16_t>(Value & 0xFF), 8, 1);
    }
    TogglePortBit(DataPort, PinChipEnable);
}

uint16_t Vs1001ReadRegister(uint8_t Register)
{
    TogglePortBit(DataPort, PinChipEnable);
    SPISend(Vs1001::OpRead, 8, 1);
    SPISend(Register, 8, 1);
    const uint16_t Value = SPIRead(16, 1);
    TogglePortBit(DataPort, PinChipEnable);
    return Value;
}

void Vs1001StreamByte(uint8_t Byte)
{
    SPISendSync(Byte, 8, 1);
}

void Vs1001Reset()
{
    PortOut(DataPort, 0);
    SetPortBit(DataPort, PinReset);
    SetPortBit(DataPort, PinChipEnable);
}

std::string VolumeDecibels(int Position, char DecimalSeparator)
{
    if (Position == 0)
        return std::string("0") + DecimalSeparator + "0 db";
    // Three significant digits: from 100 dB on, whole decibels, halves rounded up.
    if (Position >= 200)
        return "-" + std::to_string((Position * 5 + 5) / 10) + DecimalSeparator + "0 db";
    return "-" + std::to_string(Position / 2) + DecimalSeparator + (Position % 2 ? "5" : "0") + " db";
}

std::string DecodeTimeText(uint16_t Seconds)
{
    const unsigned Rest = Seconds % 60u;
    return std::to_string(Seconds / 60u) + (Rest < 10 ? ":0" : ":") + std::to_string(Rest);
}

std::string StreamInfoText(uint16_t AuData)
{
    static const char* const SampleRates[16]
        = {"Unknown ", "44100 Hz ", "48000 Hz ", "32000 Hz ", "22050 Hz ", "24000 Hz ", "16000 Hz ", "11025 Hz ",
            "12000 Hz ", "8000 Hz ", "Unknown ", "Unknown ", "Unknown ", "Unknown ", "Unknown ", "Unknown "};
    return std::to_string(AuData & 0x1FFu) + "Kbits/s " + SampleRates[(AuData >> 9) & 0x0Fu]
        + ((AuData & 0x8000u) ? "Stereo " : "Mono ");
}
