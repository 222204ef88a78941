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
// first on DOUT and DIN with DCK pulsing from low; the stream mode (0xAA
// 0x60|mode, CH341SetStream's bits: 1..0 the I2C clock, 2 the SPI's dual I/O
// on DOUT/DOUT2 and DIN/DIN2).
//
// Wiring (the README's table, the programmer board's 25-series socket): D0
// CS0 to CE, D1 to RES, D2 to D/C-BSYNC, D3 DCK to SCL, D5 DOUT to SI, D6 from
// DREQ, D7 DIN from SO.
//
// Its answers, as the open programs that drive these boards every day find
// them (their transfer loops keep IN transfers in flight, or send one packet
// and read its reply, because of it):
// - each SPI packet is answered by one reply packet of as many bytes, each
//   UIO packet that reads the pins by one of as many bytes as it read; one IN
//   transfer takes one reply (a short packet ends it);
// - at most two replies wait unread; while they do, the chip takes no OUT
//   packet: a synchronous OUT transfer then times out after 5 s, with what
//   it had sent done;
// - the stream mode stays as the last program set it, until set again;
// - a transfer is cut into 32-byte packets; only its last may be shorter, and
//   an SPI packet shifts as many bytes as it carries.
//
// Time, and where the figures come from:
// - USB 1.1 full speed (the CH341 datasheet): a 32-byte bulk packet with the
//   bus's own bytes around it takes 32 us (about 1 MB/s), sent at once.
// - A packet's commands run as it arrives; a UIO output takes effect at once.
// - The SPI clock is fixed near 1.4 MHz (measured by the author of the Linux
//   CH341 driver), 0.71 us a bit.
// - A synchronous answer comes back at the next 1 ms frame boundary after the
//   packets that asked for it: the host polls a full-speed device's IN
//   endpoint once a frame. With IN transfers in flight each reply is taken as
//   it is made, and the host learns the whole is done at the next frame.
class TCh341aModel final : public TUsbLink {
public:
    explicit TCh341aModel(TSimulatedBench& Sim, TAdapterFault Fault = {});

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    void Transfer(
        const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount) override;
    std::string Describe() const override { return "CH341A (USB 1:9, model)"; }

    static constexpr size_t MostUnreadReplies = 2;
    static constexpr uint8_t DualIo = 0x04;

    TAdapterBench Bench;
    uint64_t Transfers = 0;
    uint64_t RoundTrips = 0;
    // Command bytes it does not know, in the order they came.
    std::vector<uint8_t> UnknownCommands;
    // As another program may have left it; single I/O at 100 kHz by default.
    uint8_t StreamMode = 0x01;

private:
    void CheckOpen() const;
    void SendPackets(const uint8_t* Bytes, size_t Count, bool RepliesTaken, std::vector<uint8_t>& Taken);
    void Packet(const uint8_t* Bytes, size_t Count);
    void Uio(const uint8_t* Bytes, size_t Count, std::vector<uint8_t>& Reply);
    void Spi(const uint8_t* Bytes, size_t Count, std::vector<uint8_t>& Reply);
    void SetPins(uint8_t Value, uint8_t Direction);
    uint8_t ReadPins();
    void AlignToFrame();
    [[noreturn]] void TimedOut(const char* Doing);

    TAdapterFault Fault;
    uint64_t BytesWritten = 0;
    bool IsOpen = false;
    std::deque<std::vector<uint8_t>> Replies;
    uint8_t Pins = 0;
    uint8_t Direction = 0;
};
