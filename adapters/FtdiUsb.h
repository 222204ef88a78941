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

// An FTDI chip in MPSSE mode through libftdi1.
class TLibFtdiLink final : public TUsbLink {
public:
    explicit TLibFtdiLink(TFtdiAddress Address);
    ~TLibFtdiLink() override;

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    std::string Describe() const override;

private:
    [[noreturn]] void Lost(const char* Doing) const;

    TFtdiAddress Address;
    ftdi_context* Context = nullptr;
    std::string Name;
};

// The FTDI chips with an MPSSE that are plugged.
struct TFtdiFound {
    std::string Chip; // "FT232H"
    std::string Serial;
    std::string Position; // "USB 1-4"
};
std::vector<TFtdiFound> FindFtdiChips(std::string& Problem);
