/*
 * Carries out the decoder's transactions on a session's port and formats its values as text.
 * Register access sends an opcode, the register number and 16 bits of data inside one chip-enable
 * frame, MSB first. Stream bytes go through SPISendSync without such a frame. The text functions
 * touch no port.
 */
#include "DecoderTransactions.h"

#include "port/ChipEnableFrame.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

void Vs1001WriteRegister(TSession& Session, uint8_t Register, uint16_t Value, TWordForm Form)
{
    TPortBackend& Port = Session.Port();
    ChipEnableFrame(Port, [&] {
        SPISend(Port, Vs1001::OpWrite, 8, 1);
        SPISend(Port, Register, 8, 1);
        // Both forms carry the same bits in the same order, split differently: 0x1428 goes as one
        // 16-bit word, or as 0x14 and then 0x28.
        if (Form == TWordForm::OneWord) {
            SPISend(Port, Value, 16, 1);
        } else {
            SPISend(Port, static_cast<uint16_t>(Value >> 8), 8, 1);
            SPISend(Port, static_cast<uint16_t>(Value & 0xFF), 8, 1);
        }
    });
}

uint16_t Vs1001ReadRegister(TSession& Session, uint8_t Register)
{
    TPortBackend& Port = Session.Port();
    uint16_t Value = 0;
    ChipEnableFrame(Port, [&] {
        SPISend(Port, Vs1001::OpRead, 8, 1);
        SPISend(Port, Register, 8, 1);
        // The read has to happen inside the frame, right after the register number that selects
        // what is returned.
        Value = SPIRead(Port, 16, 1);
    });
    return Value;
}

void Vs1001StreamByte(TSession& Session, uint8_t Byte)
{
    SPISendSync(Session.Port(), Byte, 8, 1);
}

void Vs1001Reset(TSession& Session)
{
    TPortBackend& Port = Session.Port();
    // All lines go low, which puts the chip in reset; reset is then released before chip enable
    // goes high.
    PortOut(Port, DataPort, 0);
    SetPortBit(Port, DataPort, PinReset);
    SetPortBit(Port, DataPort, PinChipEnable);
}

std::string VolumeDecibels(int Position, char DecimalSeparator)
{
    // A position is a count of half decibels of attenuation, so 0 stands alone without a minus
    // sign. Position 45 gives "-22.5 db", and 201 gives (1005 + 5) / 10, "-101.0 db".
    if (Position == 0)
        return std::string("0") + DecimalSeparator + "0 db";
    // Three significant digits: from 100 dB on, whole decibels, halves rounded up.
    if (Position >= 200)
        return "-" + std::to_string((Position * 5 + 5) / 10) + DecimalSeparator + "0 db";
    return "-" + std::to_string(Position / 2) + DecimalSeparator + (Position % 2 ? "5" : "0") + " db";
}

std::string DecodeTimeText(uint16_t Seconds)
{
    // Minutes are not folded into hours: 125 gives "2:05" and 65535 gives "1092:15".
    const unsigned Rest = Seconds % 60u;
    return std::to_string(Seconds / 60u) + (Rest < 10 ? ":0" : ":") + std::to_string(Rest);
}

std::string StreamInfoText(uint16_t AuData)
{
    static const char* const SampleRates[16]
        = {"Unknown ", "44100 Hz ", "48000 Hz ", "32000 Hz ", "22050 Hz ", "24000 Hz ", "16000 Hz ", "11025 Hz ",
            "12000 Hz ", "8000 Hz ", "Unknown ", "Unknown ", "Unknown ", "Unknown ", "Unknown ", "Unknown "};
    // Bits 0 to 8 are the bit rate, 9 to 12 the index of the sample rate, and 15 is stereo. 0x8280
    // gives "128Kbits/s 44100 Hz Stereo ". The 4-bit mask keeps the index inside the 16 entries.
    return std::to_string(AuData & 0x1FFu) + "Kbits/s " + SampleRates[(AuData >> 9) & 0x0Fu]
        + ((AuData & 0x8000u) ? "Stereo " : "Mono ");
}
