#include "FtdiUsb.h"

#include "FtdiChips.h"

#include "port/PortBackend.h"

#include <libftdi1/ftdi.h>
#include <libusb-1.0/libusb.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int UsbTimeoutMs = 5000;
// The USB IDs of the chips with an MPSSE; 0x6010 is the FT2232H and the
// FT2232C/D alike, told apart by their release number.
constexpr uint16_t MpsseProducts[] = {0x6014, 0x6010, 0x6011};
constexpr uint16_t FtdiVendor = 0x0403;

std::string Position(libusb_device* Device)
{
    return "USB " + std::to_string(libusb_get_bus_number(Device)) + "-"
        + std::to_string(libusb_get_device_address(Device));
}

uint16_t ReleaseOf(libusb_device* Device)
{
    libusb_device_descriptor Descriptor{};
    return libusb_get_device_descriptor(Device, &Descriptor) == 0 ? Descriptor.bcdDevice : 0;
}

const char* ChipName(uint16_t Release)
{
    const TFtdiChip* Chip = FtdiChipOf(Release);
    return Chip ? Chip->Name : "FTDI chip";
}

} // namespace

TLibFtdiLink::TLibFtdiLink(TFtdiAddress Address)
    : Address(std::move(Address))
{
}

TLibFtdiLink::~TLibFtdiLink()
{
    Close();
}

std::string TLibFtdiLink::Describe() const
{
    if (!Name.empty())
        return Name;
    if (!Address.Serial.empty())
        return "the FTDI adapter " + Address.Serial;
    if (Address.Vendor) {
        char Text[48];
        std::snprintf(Text, sizeof Text, "the FTDI adapter %04x:%04x", Address.Vendor, Address.Product);
        return Text;
    }
    return "an FTDI adapter";
}

// The first matching chip with an MPSSE; the reason in the user's terms when
// none can be had.
std::string TLibFtdiLink::Open()
{
    Close();
    Context = ftdi_new();
    if (!Context)
        return "cannot start libftdi";
    ftdi_set_interface(Context, static_cast<ftdi_interface>(INTERFACE_A + (Address.Interface - 'A')));
    int Result = -3;
    if (Address.Vendor) {
        Result = ftdi_usb_open_desc(Context, Address.Vendor, Address.Product, nullptr,
            Address.Serial.empty() ? nullptr : Address.Serial.c_str());
    } else {
        for (const uint16_t Product : MpsseProducts) {
            Result = ftdi_usb_open_desc(
                Context, FtdiVendor, Product, nullptr, Address.Serial.empty() ? nullptr : Address.Serial.c_str());
            if (Result != -3)
                break;
        }
    }
    if (Result < 0) {
        const std::string Library = ftdi_get_error_string(Context);
        ftdi_free(Context);
        Context = nullptr;
        if (Result == -3)
            return "no FTDI adapter with an MPSSE is plugged"
                + std::string(Address.Serial.empty() ? "" : " with the serial " + Address.Serial);
        if (Result == -5)
            return Describe() + " is busy: another program holds it (" + Library + ")";
        return Describe() + " cannot be opened: " + Library
            + " (not permitted? see the README: the udev rules and the plugdev group)";
    }
    libusb_device* Device = libusb_get_device(Context->usb_dev);
    ChipRelease = ReleaseOf(Device);
    char Serial[64] = {};
    ftdi_usb_get_strings2(Context, Device, nullptr, 0, nullptr, 0, Serial, sizeof Serial);
    Name = std::string(ChipName(ChipRelease)) + (Serial[0] ? std::string(" ") + Serial : std::string()) + " ("
        + Position(Device) + ")";
    Context->usb_read_timeout = UsbTimeoutMs;
    Context->usb_write_timeout = UsbTimeoutMs;
    if (ftdi_usb_reset(Context) < 0 || ftdi_set_latency_timer(Context, 1) < 0 || ftdi_tcioflush(Context) < 0) {
        const std::string Why = Name + " cannot be set up: " + ftdi_get_error_string(Context);
        Close();
        return Why;
    }
    return {};
}

void TLibFtdiLink::SetBitMode(uint8_t Mode)
{
    if (!Context || ftdi_set_bitmode(Context, 0, Mode) < 0 || ftdi_tcioflush(Context) < 0)
        Lost("changing its mode");
}

void TLibFtdiLink::Close()
{
    if (!Context)
        return;
    ftdi_usb_close(Context);
    ftdi_free(Context);
    Context = nullptr;
}

void TLibFtdiLink::Lost(const char* Doing) const
{
    throw TPortError(Describe() + " failed while " + Doing + ": "
        + (Context ? ftdi_get_error_string(Context) : "not open") + " (unplugged?)");
}

void TLibFtdiLink::Write(const uint8_t* Bytes, size_t Count)
{
    for (size_t Done = 0; Done < Count;) {
        const int Sent = Context ? ftdi_write_data(Context, Bytes + Done, static_cast<int>(Count - Done)) : -1;
        if (Sent <= 0)
            Lost("sending");
        Done += static_cast<size_t>(Sent);
    }
}

// libftdi gives what has come so far; the rest is waited for, within a limit.
void TLibFtdiLink::Read(uint8_t* Bytes, size_t Count)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(UsbTimeoutMs);
    for (size_t Done = 0; Done < Count;) {
        const int Got = Context ? ftdi_read_data(Context, Bytes + Done, static_cast<int>(Count - Done)) : -1;
        if (Got < 0)
            Lost("receiving");
        Done += static_cast<size_t>(Got);
        if (Got == 0 && std::chrono::steady_clock::now() > Until)
            throw TPortError(Describe() + " did not answer within " + std::to_string(UsbTimeoutMs / 1000) + " s");
        if (Got == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

std::vector<TFtdiFound> FindFtdiChips(std::string& Problem)
{
    std::vector<TFtdiFound> Found;
    ftdi_context* Context = ftdi_new();
    if (!Context) {
        Problem = "cannot start libftdi";
        return Found;
    }
    for (const uint16_t Product : MpsseProducts) {
        ftdi_device_list* List = nullptr;
        const int Count = ftdi_usb_find_all(Context, &List, FtdiVendor, Product);
        if (Count < 0)
            Problem = std::string("cannot list FTDI adapters: ") + ftdi_get_error_string(Context);
        for (ftdi_device_list* At = List; At; At = At->next) {
            char Serial[64] = {};
            ftdi_usb_get_strings2(Context, At->dev, nullptr, 0, nullptr, 0, Serial, sizeof Serial);
            Found.push_back({ChipName(ReleaseOf(At->dev)), Serial, Position(At->dev)});
        }
        ftdi_list_free(&List);
    }
    ftdi_free(Context);
    return Found;
}
