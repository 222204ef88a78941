/*
 * Drives the LCD controller by sending command and data bytes over the port. Each function sets
 * the D/C pin for the kind of byte that follows, then sends the bytes inside a chip-enable frame.
 * LcdInitialise has to run first, as it resets the controller and brings chip enable to its
 * resting level.
 */
#include "LcdController.h"

#include "port/ChipEnableFrame.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

namespace {

void Send(TPortBackend& Port, uint8_t Byte)
{
    SPISend(Port, Byte, 8, 1);
}

void CommandFrame(TPortBackend& Port, std::initializer_list<uint8_t> Bytes)
{
    ClearPortBit(Port, DataPort, PinDC);
    ChipEnableFrame(Port, [&] {
        for (uint8_t Byte : Bytes)
            Send(Port, Byte);
    });
}

} // namespace

void LcdInitialise(TSession& Session)
{
    TPortBackend& Port = Session.Port();
    // Clearing the whole port pulls reset low, and the next line ends the pulse. D/C stays low
    // from here, so the frame below is taken as commands.
    PortOut(Port, DataPort, 0);
    SetPortBit(Port, DataPort, PinReset);
    SetPortBit(Port, DataPort, PinChipEnable);
    using namespace LcdCommand;
    ChipEnableFrame(Port, [&] {
        // The three settings come to 0xB1, 0x06 and 0x16. BasicSet must precede ColumnZero: both
        // ColumnZero and Vop are 0x80, and the active instruction set decides which is meant.
        for (uint8_t Byte : {ExtendedSet, uint8_t(Vop + 49), uint8_t(TemperatureCoefficient + 2), uint8_t(Bias + 6),
                 BasicSet, DisplayModes[1], ColumnZero, BankZero})
            Send(Port, Byte);
    });
}

void LcdClearDisplay(TSession& Session)
{
    TPortBackend& Port = Session.Port();
    SetPortBit(Port, DataPort, PinDC);
    ChipEnableFrame(Port, [&] {
        // The controller's address wraps after the last cell, so 504 bytes clear the whole display
        // from any starting address.
        for (int I = 0; I < LcdBufferSize; ++I)
            Send(Port, 0);
    });
    CommandFrame(Port, {LcdCommand::ColumnZero, LcdCommand::BankZero});
}

void LcdSendSetting(TSession& Session, uint8_t ValueByte)
{
    // Ending in the basic set lets later mode and address commands be understood.
    CommandFrame(Session.Port(), {LcdCommand::ExtendedSet, ValueByte, LcdCommand::BasicSet});
}

void LcdSendMode(TSession& Session, int Item)
{
    TPortBackend& Port = Session.Port();
    ClearPortBit(Port, DataPort, PinDC);
    ChipEnableFrame(Port, [&] {
        if (Item >= 0 && Item < static_cast<int>(LcdCommand::DisplayModes.size()))
            Send(Port, LcdCommand::DisplayModes[static_cast<size_t>(Item)]);
    });
}

void LcdSendData(TSession& Session, const uint8_t* Bytes, int Count)
{
    TPortBackend& Port = Session.Port();
    SetPortBit(Port, DataPort, PinDC);
    ChipEnableFrame(Port, [&] {
        for (int I = 0; I < Count; ++I)
            Send(Port, Bytes[I]);
    });
}

void LcdSendScreen(TSession& Session, const std::array<uint8_t, 504>& Bytes)
{
    CommandFrame(Session.Port(), {LcdCommand::ColumnZero, LcdCommand::BankZero});
    LcdSendData(Session, Bytes.data(), static_cast<int>(Bytes.size()));
}

void LcdTransferBuffer(TSession& Session, const TLcdBuffer& Buffer)
{
    LcdSendScreen(Session, Buffer);
}
