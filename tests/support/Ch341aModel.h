#pragma once

#include "AdapterBench.h"

#include "adapters/UsbLink.h"

#include <deque>
#include <vector>

// A CH341A with the bench's chips on its D0..D7 pins, as its USB side (what
// libusb sends and receives) sees it. Written from the CH341's stream
// commands as documented for its 32-byte bulk packets: a UIO stream (0xAB)
// of sub-commands, each with its value in the low six bits (00 read D0..D7,
// 0x20 end, 0x40 direction of D0..D5, 0x80 output of D0..D5, 0xC0 a delay in
// microseconds); the SPI stream (0xA8), full duplex, least significant bit
// first on DOUT and DIN with DCK pulsing from low; the I2C stream's speed
// setting (0xAA 0x60) taken and ignored.
//
// Wiring (the README's table, the programmer board's 25-series socket): D0
// CS0 to CE, D1 to RES, D2 to D/C-BSYNC, D3 DCK to SCL, D5 DOUT to SI, D6 from
// DREQ, D7 DIN from SO.
//
// Time, and where the figures come from:
// - USB 1.1 full speed (the CH341 datasheet): a 32-byte bulk packet with the
//   bus's own bytes around it takes 32 us (about 1 MB/s), sent at once.
// - A packet's commands run as it arrives; a UIO output takes effect at once.
// - The SPI clock is fixed near 1.4 MHz (measured by the author of the Linux
//   CH341 driver), 0.71 us a bit.
// - An answer comes back at the next 1 ms frame boundary after the packets
//   that asked for it: the host polls a full-speed device's IN endpoint once
//   a frame.
class TCh341aModel final : public TUsbLink {
public:
    explicit TCh341aModel(TSimulatedBench& Sim, TAdapterFault Fault = {});

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    std::string Describe() const override { return "CH341A (USB 1:9, model)"; }

    TAdapterBench Bench;
    uint64_t Transfers = 0;
    uint64_t RoundTrips = 0;
    // Command bytes it does not know, in the order they came.
    std::vector<uint8_t> UnknownCommands;

private:
    void Packet(const uint8_t* Bytes, size_t Count);
    void Uio(const uint8_t* Bytes, size_t Count);
    void Spi(const uint8_t* Bytes, size_t Count);
    void SetPins(uint8_t Value, uint8_t Direction);
    uint8_t ReadPins();
    void AlignToFrame();

    TAdapterFault Fault;
    uint64_t BytesWritten = 0;
    bool IsOpen = false;
    std::deque<uint8_t> Answer;
    uint8_t Pins = 0;
    uint8_t Direction = 0;
};
