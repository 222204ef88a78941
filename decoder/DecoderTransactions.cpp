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
