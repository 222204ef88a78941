#pragma once

#include "AdapterBench.h"

#include "adapters/UsbLink.h"

#include <deque>
#include <vector>

// An FTDI chip with an MPSSE (an FT232H by default; an FT2232D, FT2232H or
// FT4232H on a channel as asked) with the bench's chips on its ADBUS pins, as
// its USB side (what libftdi1 sends and receives) sees it. Written from
// FTDI's AN_108 command reference: the set and read data bits commands, the
// clock and mode commands, the data-shifting commands in bytes and bits,
// either edge, either bit order, the clocks without data, and the echo of a
// command it does not know (0xFA and the command). The FT2232D knows none of
// the commands AN_108 gives for the H chips only (0x8A to 0x8F, 0x94 to
// 0x9E): it echoes each as unknown (AN_108 section 6; the FT2232D's own
// AN2232C-01 lists none of them). Commands run only in the MPSSE bit mode;
// in the UART mode a chip starts in, the bytes are the UART's and nothing
// answers. Entering the MPSSE leaves every pin an input until "set data
// bits" says otherwise (AN_135).
//
// Wiring (the README's table): ADBUS0 SK to SCL, ADBUS1 DO to SI, ADBUS2 DI
// from SO, ADBUS3 CS to CE, ADBUS4 to RES, ADBUS5 to D/C-BSYNC, ADBUS6 from
// DREQ.
//
// Time, and where the figures come from:
// - Command bytes reach the MPSSE at 40 MB/s, the sustained Hi-Speed USB rate
//   the FT232H datasheet gives for its FIFO modes, sent at once; each command
//   runs once its bytes have arrived. The FT2232D is a full-speed device:
//   1 us a byte (12 Mbit/s with the bus's own bytes).
// - An answer is taken at the next 125 us USB 2.0 microframe boundary after
//   a Send Immediate (0x87), and arrives within that microframe; without one
//   it waits for the latency timer (1 ms, as the backend sets it). On the
//   full-speed FT2232D, frames of 1 ms.
// - The data-shifting clock is 60 MHz / ((1 + divisor) * 2), or 12 MHz / (...)
//   with the divide-by-5 on (AN_108), each bit a whole clock period.
enum class TFtdiModelChip { Ft232h, Ft2232d, Ft2232h, Ft4232h };

class TMpsseModel final : public TFtdiLink {
public:
    explicit TMpsseModel(TSimulatedBench& Sim, TAdapterFault Fault = {}, TFtdiModelChip Chip = TFtdiModelChip::Ft232h,
        char Channel = 'A');

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    std::string Describe() const override;
    uint16_t Release() const override;
    char Channel() const override { return ChannelOpened; }
    void SetBitMode(uint8_t Mode) override;

    TAdapterBench Bench;
    uint64_t Transfers = 0;
    uint64_t RoundTrips = 0;
    // Opcodes it did not know, in the order they came.
    std::vector<uint8_t> BadCommands;
    // Times it was put back in UART mode with a line driven: its TXD and
    // RTS# would then drive SCL and SO.
    unsigned UartWithLinesDriven = 0;

private:
    size_t CommandLength(size_t At) const;
    void Execute(const uint8_t* Command);
    void Shift(uint8_t Opcode, const uint8_t* Out, size_t Bits, uint8_t* In);
    void SetLowPins(uint8_t Value, uint8_t Direction);
    uint8_t LowPins();
    void ClockEdge(bool Level);
    uint64_t HalfPeriodNs() const;
    void AlignToMicroframe();
    void CountBytes(size_t Count);

    bool HighSpeed() const { return Chip != TFtdiModelChip::Ft2232d; }

    TAdapterFault Fault;
    TFtdiModelChip Chip;
    char ChannelOpened;
    bool Mpsse = false;
    uint64_t BytesWritten = 0;
    bool IsOpen = false;
    std::vector<uint8_t> Pending; // a command not yet whole
    std::deque<uint8_t> Answer;
    bool AnswerSent = false;
    uint8_t Pins = 0;
    uint8_t Direction = 0;
    bool Loopback = false;
    bool DivideBy5 = true;
    uint16_t Divisor = 0;
};
