#pragma once

#include "UsbLink.h"

#include <cstdint>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

// A CH341A through libusb-1.0: the first one plugged, or the one at a bus
// and address.
class TLibUsbCh341aLink final : public TUsbLink {
public:
    TLibUsbCh341aLink(int Bus = -1, int Address = -1);
    ~TLibUsbCh341aLink() override;

    std::string Open() override;
    void Close() override;
    void Write(const uint8_t* Bytes, size_t Count) override;
    void Read(uint8_t* Bytes, size_t Count) override;
    // The OUT transfer with IN transfers of one packet each kept in flight
    // beside it, so every reply is taken as the CH341A makes it.
    void Transfer(
        const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount) override;
    std::string Describe() const override;

private:
    [[noreturn]] void Lost(const char* Doing, int Error) const;

    int Bus;
    int Address;
    libusb_context* Usb = nullptr;
    libusb_device_handle* Handle = nullptr;
    std::string Name;
};

// The CH341As that are plugged, by bus position ("1:4").
std::vector<std::string> FindCh341a(std::string& Problem);
