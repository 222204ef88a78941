#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The narrow seam between an adapter's backend and the library that reaches
// it over USB (libftdi1, libusb-1.0): open, bytes out, bytes in, close. Tests
// put a model of the adapter behind it. Write and Read raise TPortError when
// the adapter fails or is gone; Read gives exactly Count bytes or raises.
class TUsbLink {
public:
    virtual ~TUsbLink() = default;
    // Empty when open; else one sentence why not (missing, busy, not
    // permitted).
    virtual std::string Open() = 0;
    virtual void Close() = 0;
    virtual void Write(const uint8_t* Bytes, size_t Count) = 0;
    virtual void Read(uint8_t* Bytes, size_t Count) = 0;
    // The adapter as the user knows it: "FT232H FT5AVX6B", "CH341A on USB 1-4".
    virtual std::string Describe() const = 0;
};
