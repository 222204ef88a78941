#include "LcdController.h"

#include "NokiaGraphicFunctions.h"

#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"

namespace {

void Send(uint8_t Byte)
{
    SPISend(Byte, 8, 1);
}

void ToggleChipEnable()
{
    TogglePortBit(DataPort, PinChipEnable);
}

void CommandFrame(std::initializer_list<uint8_t> Bytes)
{
    ClearPortBit(DataPort, PinDC);
    ToggleChipEnable();
    for (uint8_t Byte : Bytes)
        Send(Byte);
    ToggleChipEnable();
}

} // namespace

void LcdInitialise()
{
    PortOut(DataPort, 0);
    SetPortBit(DataPort, PinReset);
    SetPortBit(DataPort, PinChipEnable);
    ToggleChipEnable();
    using namespace LcdCommand;
    for (uint8_t Byte : {ExtendedSet, uint8_t(Vop + 49), uint8_t(TemperatureCoefficient + 2), uint8_t(Bias + 6),
             BasicSet, DisplayModes[1], ColumnZero, BankZero})
        Send(Byte);
    ToggleChipEnable();
}

void LcdClearDisplay()
{
    SetPortBit(DataPort, PinDC);
    ToggleChipEnable();
    for (int I = 0; I < LcdBufferSize; ++I)
        Send(0);
    ToggleChipEnable();
    ClearPortBit(DataPort, PinDC);
    ToggleChipEnable();
    Send(LcdCommand::ColumnZero);
    Send(LcdCommand::BankZero);
    ToggleChipEnable();
}

void LcdSendSetting(uint8_t ValueByte)
{
    CommandFrame({LcdCommand::ExtendedSet, ValueByte, LcdCommand::BasicSet});
}

void LcdSendMode(int Item)
{
    ClearPortBit(DataPort, PinDC);
    ToggleChipEnable();
    if (Item >= 0 && Item < static_cast<int>(LcdCommand::DisplayModes.size()))
        Send(LcdCommand::DisplayModes[static_cast<size_t>(Item)]);
    ToggleChipEnable();
}

void LcdSendData(const uint8_t* Bytes, int Count)
{
    SetPortBit(DataPort, PinDC);
    ToggleChipEnable();
    for (int I = 0; I < Count; ++I)
        Send(Bytes[I]);
    ToggleChipEnable();
}

void LcdSendScreen(const std::array<uint8_t, 504>& Bytes)
{
    CommandFrame({LcdCommand::ColumnZero, LcdCommand::BankZero});
    LcdSendData(Bytes.data(), static_cast<int>(Bytes.size()));
}

void LcdTransferBuffer()
{
    LcdSendScreen(LcdBuffer);
}
