#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Sends Out as OUT transfers one after another, each ending at one of
    // Ends (offsets into Out; the last runs to OutCount), and reads the
    // InCount bytes their commands answer. An adapter with deep buffers takes
    // the whole before it is asked for the answer; one that holds only a few
    // answers (the CH341A) has them drained while it is sent.
    virtual void Transfer(
        const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount)
    {
        size_t From = 0;
        for (const size_t End : Ends) {
            Write(Out + From, End - From);
            From = End;
        }
        if (From < OutCount)
            Write(Out + From, OutCount - From);
        if (InCount > 0)
            Read(In, InCount);
    }
    // The adapter as the user knows it: "FT232H FT5AVX6B", "CH341A on USB 1-4".
    virtual std::string Describe() const = 0;
};

// An FTDI chip's link adds what tells the chips apart and the mode the chip's
// channel runs in (libftdi's bit modes: 0x00 back to the UART, 0x02 MPSSE).
class TFtdiLink : public TUsbLink {
public:
    // The chip's release number (bcdDevice): 0x500 FT2232C/D, 0x700
    // FT2232H, 0x800 FT4232H, 0x900 FT232H; known once open.
    virtual uint16_t Release() const = 0;
    // The channel opened, 'A' to 'D'.
    virtual char Channel() const = 0;
    virtual void SetBitMode(uint8_t Mode) = 0;
};
