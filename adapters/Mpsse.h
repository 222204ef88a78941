#pragma once

#include "UsbAdapterBackend.h"

// The FTDI MPSSE's command bytes (FT232H, FT2232H, FT4232H, FT2232D), as the
// backend speaks them; see FTDI's AN_108.
namespace Mpsse {
inline constexpr uint8_t BytesOutFallingMsb = 0x11;
inline constexpr uint8_t BytesInRisingMsb = 0x20;
inline constexpr uint8_t ClockBytes = 0x8F; // n x 8 clocks, no data (high-speed chips)
inline constexpr uint8_t SetLowBits = 0x80;
inline constexpr uint8_t GetLowBits = 0x81;
inline constexpr uint8_t LoopbackOff = 0x85;
inline constexpr uint8_t ClockDivisor = 0x86;
inline constexpr uint8_t SendImmediate = 0x87;
inline constexpr uint8_t NoClockDivideBy5 = 0x8A;
inline constexpr uint8_t NoThreePhaseClock = 0x8D;
inline constexpr uint8_t NoAdaptiveClock = 0x97;
inline constexpr uint8_t BadCommand = 0xFA;
// libftdi's bit mode for the MPSSE.
inline constexpr uint8_t BitModeMpsse = 0x02;
// The lines on ADBUS: SCL, SI, SO and CE where the MPSSE's own SPI has them
// (SK, DO, DI, CS), RES, D/C-BSYNC and DREQ on GPIOL0..2.
inline constexpr TAdapterPins Pins = {.Scl = 0, .Si = 1, .So = 2, .Ce = 3, .Res = 4, .Dc = 5, .Dreq = 6};
inline constexpr uint8_t Outputs = Pins.Of(0x1F);
// The SPI clock of the programmer's transfers: 60 MHz / ((1 + 2) * 2) on the
// high-speed chips, 12 MHz / ((1 + 0) * 2) on the FT2232D, its fastest.
inline constexpr uint16_t SpiClockDivisor = 2;
inline constexpr uint16_t FullSpeedSpiClockDivisor = 0;
inline constexpr size_t MostBytesPerCommand = 65536;
} // namespace Mpsse

// A port through an FTDI chip's MPSSE: each line state as a "set data bits"
// command and each status read as "read data bits", held and sent together;
// the flash programmer's frames as the MPSSE's own clocked transfers.
//
// A line state is held for at least the PCD8544's 100 ns (its shortest clock
// high and low, data set-up and hold) by sending each "set data bits" as
// often as that needs: FTDI's documents give no time for the command, so it
// is taken to be no less than one MPSSE clock per command byte (60 MHz on the
// high-speed chips: two commands, 100 ns; 12 MHz on the FT2232D: one, 250 ns)
// -- an assumption no document here confirms.
class TMpsseBackend final : public TUsbAdapterBackend {
public:
    explicit TMpsseBackend(std::unique_ptr<TFtdiLink> Link);
    ~TMpsseBackend() override;

private:
    std::string SetUp() override;
    void EncodeRelease() override;
    void EncodeLines(uint8_t Lines) override;
    void EncodeInputRead() override;

    void EncodeAnswerNow() override;
    void Send(const uint8_t* Bytes, size_t Count) override;
    void ReceiveLater(uint8_t* Bytes, size_t Count) override;
    void Pause(uint32_t Us) override;

    TFtdiLink& Ftdi;
    unsigned LineStateCopies = 2;
    bool HighSpeed = true;
};
