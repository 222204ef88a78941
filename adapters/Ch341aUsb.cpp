#include "Ch341aUsb.h"

#include "port/PortBackend.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>

namespace {

constexpr uint16_t Vendor = 0x1A86;
constexpr uint16_t Product = 0x5512;
constexpr unsigned char EndpointOut = 0x02;
constexpr unsigned char EndpointIn = 0x82;
constexpr unsigned TimeoutMs = 5000;
constexpr size_t PacketBytes = 32;

bool IsCh341a(libusb_device* Device)
{
    libusb_device_descriptor Descriptor{};
    return libusb_get_device_descriptor(Device, &Descriptor) == 0 && Descriptor.idVendor == Vendor
        && Descriptor.idProduct == Product;
}

std::string PositionOf(libusb_device* Device)
{
    return std::to_string(libusb_get_bus_number(Device)) + ":" + std::to_string(libusb_get_device_address(Device));
}

} // namespace

TLibUsbCh341aLink::TLibUsbCh341aLink(int Bus, int Address)
    : Bus(Bus)
    , Address(Address)
{
}

TLibUsbCh341aLink::~TLibUsbCh341aLink()
{
    Close();
}

std::string TLibUsbCh341aLink::Describe() const
{
    if (!Name.empty())
        return Name;
    return Bus >= 0 ? "the CH341A at USB " + std::to_string(Bus) + ":" + std::to_string(Address) : "a CH341A";
}

std::string TLibUsbCh341aLink::Open()
{
    Close();
    if (libusb_init(&Usb) != 0) {
        Usb = nullptr;
        return "cannot start libusb";
    }
    libusb_device** List = nullptr;
    const ssize_t Count = libusb_get_device_list(Usb, &List);
    libusb_device* Chosen = nullptr;
    for (ssize_t I = 0; I < Count && !Chosen; ++I)
        if (IsCh341a(List[I])
            && (Bus < 0 || (libusb_get_bus_number(List[I]) == Bus && libusb_get_device_address(List[I]) == Address)))
            Chosen = List[I];
    std::string Why;
    int Result = Chosen ? libusb_open(Chosen, &Handle) : LIBUSB_ERROR_NOT_FOUND;
    if (Chosen)
        Name = "CH341A (USB " + PositionOf(Chosen) + ")";
    libusb_free_device_list(List, 1);
    if (Result == 0) {
        libusb_set_auto_detach_kernel_driver(Handle, 1);
        Result = libusb_claim_interface(Handle, 0);
    }
    if (Result == LIBUSB_ERROR_NOT_FOUND)
        Why = Bus >= 0 ? "no CH341A is plugged at USB " + std::to_string(Bus) + ":" + std::to_string(Address)
                       : "no CH341A is plugged";
    else if (Result == LIBUSB_ERROR_ACCESS)
        Why = Describe() + " may not be opened by this user (see the README: the udev rules and the plugdev group)";
    else if (Result == LIBUSB_ERROR_BUSY)
        Why = Describe() + " is busy: another program holds it";
    else if (Result != 0)
        Why = Describe() + " cannot be opened: " + libusb_strerror(static_cast<libusb_error>(Result));
    if (!Why.empty())
        Close();
    return Why;
}

void TLibUsbCh341aLink::Close()
{
    if (Handle) {
        libusb_release_interface(Handle, 0);
        libusb_close(Handle);
        Handle = nullptr;
    }
    if (Usb) {
        libusb_exit(Usb);
        Usb = nullptr;
    }
}

void TLibUsbCh341aLink::Lost(const char* Doing, int Error) const
{
    throw TPortError(Describe() + " failed while " + Doing + ": " + libusb_strerror(static_cast<libusb_error>(Error))
        + (Error == LIBUSB_ERROR_NO_DEVICE ? " (unplugged)" : ""));
}

void TLibUsbCh341aLink::Write(const uint8_t* Bytes, size_t Count)
{
    for (size_t Done = 0; Done < Count;) {
        int Sent = 0;
        const int Result = Handle ? libusb_bulk_transfer(Handle, EndpointOut, const_cast<uint8_t*>(Bytes + Done),
                               static_cast<int>(Count - Done), &Sent, TimeoutMs)
                                  : LIBUSB_ERROR_NO_DEVICE;
        if (Result != 0)
            Lost("sending", Result);
        Done += static_cast<size_t>(Sent);
    }
}

// Answers come in packets; what is asked for is gathered from them.
void TLibUsbCh341aLink::Read(uint8_t* Bytes, size_t Count)
{
    std::vector<uint8_t> Buffer((Count + PacketBytes - 1) / PacketBytes * PacketBytes);
    for (size_t Done = 0; Done < Count;) {
        int Got = 0;
        const int Result = Handle ? libusb_bulk_transfer(Handle, EndpointIn, Buffer.data(),
                               static_cast<int>(Buffer.size() - Done), &Got, TimeoutMs)
                                  : LIBUSB_ERROR_NO_DEVICE;
        if (Result != 0)
            Lost("receiving", Result);
        const size_t Taken = std::min(static_cast<size_t>(Got), Count - Done);
        std::copy_n(Buffer.data(), Taken, Bytes + Done);
        Done += Taken;
    }
}

std::vector<std::string> FindCh341a(std::string& Problem)
{
    std::vector<std::string> Found;
    libusb_context* Usb = nullptr;
    if (libusb_init(&Usb) != 0) {
        Problem = "cannot start libusb";
        return Found;
    }
    libusb_device** List = nullptr;
    const ssize_t Count = libusb_get_device_list(Usb, &List);
    for (ssize_t I = 0; I < Count; ++I)
        if (IsCh341a(List[I]))
            Found.push_back(PositionOf(List[I]));
    if (Count >= 0)
        libusb_free_device_list(List, 1);
    libusb_exit(Usb);
    return Found;
}
