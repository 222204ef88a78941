/*
 * Turns short text items into SPI traffic. SendDataList opens a chip-enable frame and passes its
 * items in order to SendDataItem, which picks a variable, a read or a constant byte by the first
 * letter. Field texts, result lines, gauge steps and stop requests go through the host, and
 * HexValue decodes the number in each kind of item.
 */
#include "DataItems.h"

#include "port/ChipEnableFrame.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"

uint32_t HexValue(const std::string& Text)
{
    if (Text.empty())
        return 0;
    uint64_t Value = 0;
    for (const char C : Text) {
        unsigned Digit;
        if (C >= '0' && C <= '9')
            Digit = static_cast<unsigned>(C - '0');
        else if (C >= 'A' && C <= 'F')
            Digit = static_cast<unsigned>(C - 'A' + 10);
        else if (C >= 'a' && C <= 'f')
            Digit = static_cast<unsigned>(C - 'a' + 10);
        else
            return 0;
        Value = Value * 16 + Digit;
        // Tested after each digit, so Value fits 32 bits before the next multiplication and the
        // 64-bit sum cannot overflow. "1F" goes 1, then 1 * 16 + 15 = 31.
        if (Value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<uint32_t>(Value);
}

namespace {

std::string HexWord(uint16_t Value, int Digits)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string Text(static_cast<size_t>(Digits), '0');
    for (int I = Digits - 1; I >= 0; --I, Value >>= 4)
        Text[static_cast<size_t>(I)] = Hex[Value & 0xF];
    return Text;
}

void RunVariable(TPortBackend& Port, const std::string& Item, uint8_t Order, TDataItemHost& Host)
{
    const auto Number = static_cast<uint16_t>(HexValue(Item.substr(1)));
    // A number outside 1..4 still sends a byte: "V5" sends 0.
    const uint32_t Value = Number >= 1 && Number <= 4 ? HexValue(Host.DataField(Number)) : 0;
    SPISend(Port, static_cast<uint16_t>(Value), 8, Order);
}

void RunRead(TPortBackend& Port, const std::string& Item, uint8_t Order, TDataItemHost& Host)
{
    // The count is hexadecimal, so "R10" reads 16 words in four lines. A count above 0x7FFFFFFF
    // turns negative here and reads nothing.
    const auto Count = static_cast<int32_t>(HexValue(Item.substr(1)));
    if (Count <= 0)
        return;
    const uint8_t Bits = Host.ReadWordBits();
    const int Digits = Bits / 4;
    Host.SetGaugeRange(0, Count - 1);
    std::string Line;
    int WordsInLine = 0;
    for (int32_t I = 0; I < Count; ++I) {
        Host.SetGaugeProgress(I);
        Line += HexWord(SPIRead(Port, Bits, Order), Digits) + " ";
        if (++WordsInLine == 4) {
            Host.AddInputLine(Line);
            Line.clear();
            WordsInLine = 0;
            // Asked only after a full line has been handed over, so a stop leaves no partial line
            // for the code after the loop.
            if (Host.StopRequested())
                break;
        }
    }
    if (WordsInLine > 0)
        Host.AddInputLine(Line);
    Host.SetGaugeProgress(0);
}

} // namespace

void SendDataItem(TPortBackend& Port, const std::string& Item, uint8_t Order, TDataItemHost& Host)
{
    if (Item.empty())
        return;
    // The letters count in upper case only. A constant keeps its low byte: "1A5" sends A5.
    if (Item[0] == 'V')
        RunVariable(Port, Item, Order, Host);
    else if (Item[0] == 'R')
        RunRead(Port, Item, Order, Host);
    else
        SPISend(Port, static_cast<uint16_t>(HexValue(Item) & 0xFF), 8, Order);
}

void SendDataList(TSession& Session, const std::vector<std::string>& Items, uint8_t Order, TDataItemHost& Host)
{
    TPortBackend& Port = Session.Port();
    ChipEnableFrame(Port, [&] {
        Delay(Session, 1, false);
        for (const std::string& Item : Items) {
            // This leaves only the loop, so the closing wait still runs and the frame ends as
            // usual.
            if (Host.StopRequested())
                break;
            SendDataItem(Port, Item, Order, Host);
        }
        Delay(Session, 1, false);
    });
}
