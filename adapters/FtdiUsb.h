#pragma once

#include "UsbLink.h"

#include <cstdint>
#include <string>
#include <vector>

struct ftdi_context;

// Which FTDI chip: the first with MPSSE, the one with a serial number, or the
// one with a USB ID (and interface A..D, for the two- and four-channel chips).
struct TFtdiAddress {
    std::string Serial;
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    char Interface = 'A';
};

// An FTDI chip through libftdi1. Opening leaves its mode alone; the backend
// sets it. Closing leaves the chip in the mode it is in, its lines as they
// are: libftdi's way back to the UART would drive TXD and RTS# into the
// target.
class TLibFtdiLink final : public TFtdiLink {
public:
    explicit TLibFtdiLink(TFtdiAddress Address);
    ~TLibFtdiLink() override;

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    std::string Describe() const override;
    uint16_t Release() const override { return ChipRelease; }
    char Channel() const override { return Address.Interface; }
    void SetBitMode(uint8_t Mode) override;

private:
    [[noreturn]] void Lost(const char* Doing) const;

    TFtdiAddress Address;
    ftdi_context* Context = nullptr;
    std::string Name;
    uint16_t ChipRelease = 0;
};

// The FTDI chips with an MPSSE that are plugged.
struct TFtdiFound {
    std::string Chip; // "FT232H"
    std::string Serial;
    std::string Position; // "USB 1-4"
};
std::vector<TFtdiFound> FindFtdiChips(std::string& Problem);
