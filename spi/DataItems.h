#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TPortBackend;
class TSession;

// The hex value of a text: unsigned hexadecimal of either case, no prefix,
// sign or blank; empty, malformed or wider than 32 bits gives 0.
uint32_t HexValue(const std::string& Text);

// What running a data item needs from the page, so that items run the same
// with or without a window.
class TDataItemHost {
public:
    virtual ~TDataItemHost() = default;
    // The text of Data field 1..4 at the moment the item runs.
    virtual std::string DataField(int Field) = 0;
    // 8 or 16: the word length of reads.
    virtual uint8_t ReadWordBits() = 0;
    virtual void AddInputLine(const std::string& Line) = 0;
    virtual void SetGaugeRange(int Minimum, int Maximum) = 0;
    virtual void SetGaugeProgress(int Progress) = 0;
    // True ends a long read at the end of its line and the list after it (a
    // stop signal to a program without a window).
    virtual bool StopRequested() { return false; }
};

// Runs one data item on the bus: a constant, a variable ("V1".."V4") or a
// read ("R" and a word count). Never touches chip enable.
void SendDataItem(TPortBackend& Port, const std::string& Item, uint8_t Order, TDataItemHost& Host);
// Items in one chip-enable frame, with a millisecond's wait after the frame
// opens and another before it closes; a stop ends the items early.
void SendDataList(TSession& Session, const std::vector<std::string>& Items, uint8_t Order, TDataItemHost& Host);
