#pragma once

#include "AdapterBench.h"

#include "adapters/UsbLink.h"

#include <deque>
#include <vector>

// An FT232H in MPSSE mode with the bench's chips on its ADBUS pins, as its
// USB side (what libftdi1 sends and receives) sees it. Written from FTDI's
// AN_108 command reference: the set and read data bits commands, the clock
// and mode commands, the data-shifting commands in bytes and bits, either
// edge, either bit order, and the echo of a command it does not know.
//
// Wiring (the README's table): ADBUS0 SK to SCL, ADBUS1 DO to SI, ADBUS2 DI
// from SO, ADBUS3 CS to CE, ADBUS4 to RES, ADBUS5 to D/C-BSYNC, ADBUS6 from
// DREQ.
//
// Time, and where the figures come from:
// - Command bytes reach the MPSSE at 40 MB/s, the sustained Hi-Speed USB rate
//   the FT232H datasheet gives for its FIFO modes, sent at once; each command
//   runs once its bytes have arrived.
// - An answer is taken at the next 125 us USB 2.0 microframe boundary after
//   a Send Immediate (0x87), and arrives within that microframe; without one
//   it waits for the latency timer (1 ms, as the backend sets it).
// - The data-shifting clock is 60 MHz / ((1 + divisor) * 2), or 12 MHz / (...)
//   with the divide-by-5 on (AN_108), each bit a whole clock period.
class TMpsseModel final : public TUsbLink {
public:
    explicit TMpsseModel(TSimulatedBench& Sim, TAdapterFault Fault = {});

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    std::string Describe() const override { return "FT232H MODEL1 (model)"; }

    TAdapterBench Bench;
    uint64_t Transfers = 0;
    uint64_t RoundTrips = 0;
    // Opcodes it did not know, in the order they came.
    std::vector<uint8_t> BadCommands;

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

    TAdapterFault Fault;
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
