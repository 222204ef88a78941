#pragma once

#include "UsbAdapterBackend.h"

// The CH341A's stream commands, as the backend speaks them. Every command
// fills one USB packet of at most 32 bytes; a UIO stream's sub-commands carry
// their value in the low six bits.
namespace Ch341a {
inline constexpr size_t PacketBytes = 32;
inline constexpr uint8_t SpiStream = 0xA8;
// The stream mode (CH341SetStream): bits 1..0 the I2C clock (01 100 kHz), bit
// 2 the SPI's dual I/O (0: one data line each way, DOUT and DIN).
inline constexpr uint8_t I2cStream = 0xAA;
inline constexpr uint8_t I2cSetMode = 0x60;
inline constexpr uint8_t I2cEnd = 0x00;
inline constexpr uint8_t ModeSingleIo100kHz = 0x01;
inline constexpr uint8_t UioStream = 0xAB;
inline constexpr uint8_t UioIn = 0x00;
inline constexpr uint8_t UioEnd = 0x20;
inline constexpr uint8_t UioDirection = 0x40;
inline constexpr uint8_t UioOut = 0x80;
inline constexpr uint8_t UioDelay = 0xC0; // microseconds in the low six bits
// The lines on D0..D7, where the programmer board's 25-series socket has its
// flash: CE on CS0, SCL on DCK, SI on DOUT, SO on DIN; RES and D/C-BSYNC on
// CS1 and CS2, DREQ on DIN2 (pins of the chip the common black board does not
// bring out). D0..D5 are outputs (DOUT2 rests low).
inline constexpr TAdapterPins Pins = {.Scl = 3, .Si = 5, .So = 7, .Ce = 0, .Res = 1, .Dc = 2, .Dreq = 6};
inline constexpr uint8_t Outputs = 0x3F;
} // namespace Ch341a

// A port through a CH341A: every line state as a UIO stream output, status
// reads as UIO inputs, held and sent together; the flash programmer's frames
// as the chip's SPI stream, which shifts the least significant bit first, so
// bytes are reversed on the way. The CH341A answers every SPI packet with a
// reply packet and takes no more while a few wait unread: the link drains
// them while it sends.
class TCh341aBackend final : public TUsbAdapterBackend {
public:
    explicit TCh341aBackend(std::unique_ptr<TUsbLink> Link);
    ~TCh341aBackend() override;

private:
    std::string SetUp() override;
    void EncodeRelease() override;
    void EncodeLines(uint8_t Lines) override;
    void EncodeInputRead() override;

    void Send(const uint8_t* Bytes, size_t Count) override;
    void ReceiveLater(uint8_t* Bytes, size_t Count) override;
    void Pause(uint32_t Us) override;
    // Full duplex: as many bytes come back as go out, into In (dropped when
    // null).
    void Shift(const uint8_t* Out, uint8_t* In, size_t Count);
    size_t OpenPacket() const;
    void ClosePacket();
    void AppendUio(uint8_t SubCommand);
    void AppendSpi(uint8_t Byte);
};
