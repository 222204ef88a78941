#include "Ch341aUsb.h"

#include "port/PortBackend.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <array>

namespace {

constexpr uint16_t Vendor = 0x1A86;
constexpr uint16_t Product = 0x5512;
constexpr unsigned char EndpointOut = 0x02;
constexpr unsigned char EndpointIn = 0x82;
constexpr unsigned TimeoutMs = 5000;
constexpr size_t PacketBytes = 32;
// Replies asked for at once: the CH341A holds only a few unread, so one must
// always be waiting for its next.
constexpr int RepliesInFlight = 8;

// One Transfer's state, shared with libusb's callbacks.
struct TStream {
    uint8_t* In = nullptr;
    size_t Wanted = 0;
    size_t Got = 0;
    int InFlight = 0;
    bool OutDone = false;
    libusb_transfer_status Failure = LIBUSB_TRANSFER_COMPLETED;
    bool Overflow = false;
    bool Failed() const { return Failure != LIBUSB_TRANSFER_COMPLETED || Overflow; }
};

// An IN transfer of one packet: one reply.
struct TReplySlot {
    TStream* Stream = nullptr;
    libusb_transfer* Transfer = nullptr;
    std::array<uint8_t, PacketBytes> Buffer{};
    bool Pending = false;
};

void LIBUSB_CALL OutCompleted(libusb_transfer* Transfer)
{
    auto* Stream = static_cast<TStream*>(Transfer->user_data);
    Stream->OutDone = true;
    if (Transfer->status != LIBUSB_TRANSFER_COMPLETED && Transfer->status != LIBUSB_TRANSFER_CANCELLED)
        Stream->Failure = Transfer->status;
}

void LIBUSB_CALL ReplyCompleted(libusb_transfer* Transfer)
{
    auto* Slot = static_cast<TReplySlot*>(Transfer->user_data);
    TStream& Stream = *Slot->Stream;
    Slot->Pending = false;
    --Stream.InFlight;
    if (Transfer->status == LIBUSB_TRANSFER_COMPLETED) {
        const auto Length = static_cast<size_t>(Transfer->actual_length);
        if (Stream.Got + Length > Stream.Wanted)
            Stream.Overflow = true;
        else
            std::copy_n(Transfer->buffer, Length, Stream.In + Stream.Got);
        Stream.Got += Length;
    } else if (Transfer->status != LIBUSB_TRANSFER_CANCELLED) {
        Stream.Failure = Transfer->status;
    }
}

const char* FailureText(libusb_transfer_status Status)
{
    switch (Status) {
    case LIBUSB_TRANSFER_TIMED_OUT:
        return "no reply within 5 s";
    case LIBUSB_TRANSFER_NO_DEVICE:
        return "No such device (it may have been disconnected) (unplugged)";
    case LIBUSB_TRANSFER_STALL:
        return "the endpoint stalled";
    case LIBUSB_TRANSFER_OVERFLOW:
        return "a reply longer than its packet";
    default:
        return "the transfer failed";
    }
}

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

void TLibUsbCh341aLink::Transfer(
    const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount)
{
    if (InCount == 0) {
        TUsbLink::Transfer(Out, OutCount, Ends, In, InCount);
        return;
    }
    if (!Handle)
        Lost("sending", LIBUSB_ERROR_NO_DEVICE);
    // The OUT transfers, sent one after another.
    std::vector<std::vector<uint8_t>> Pieces;
    size_t From = 0;
    for (const size_t End : Ends) {
        Pieces.emplace_back(Out + From, Out + End);
        From = End;
    }
    if (From < OutCount)
        Pieces.emplace_back(Out + From, Out + OutCount);
    TStream Stream;
    Stream.In = In;
    Stream.Wanted = InCount;
    libusb_transfer* Sender = libusb_alloc_transfer(0);
    size_t Sent = 0;
    const auto SendNext = [&] {
        libusb_fill_bulk_transfer(Sender, Handle, EndpointOut, Pieces[Sent].data(),
            static_cast<int>(Pieces[Sent].size()), OutCompleted, &Stream, TimeoutMs);
        ++Sent;
        Stream.OutDone = false;
        return libusb_submit_transfer(Sender);
    };
    std::array<TReplySlot, RepliesInFlight> Slots;
    for (TReplySlot& Slot : Slots) {
        Slot.Stream = &Stream;
        Slot.Transfer = libusb_alloc_transfer(0);
        libusb_fill_bulk_transfer(
            Slot.Transfer, Handle, EndpointIn, Slot.Buffer.data(), PacketBytes, ReplyCompleted, &Slot, TimeoutMs);
    }
    Stream.OutDone = true;
    int Refused = Pieces.empty() ? 0 : SendNext();
    if (Refused != 0)
        Stream.OutDone = true;
    bool Ending = false;
    // Until every OUT transfer is done, every reply in and nothing in flight.
    while (
        !Stream.OutDone || Stream.InFlight > 0 || (!Ending && (Stream.Got < Stream.Wanted || Sent < Pieces.size()))) {
        if (!Ending && (Stream.Failed() || Refused != 0 || (Stream.Got >= Stream.Wanted && Sent == Pieces.size()))) {
            Ending = true;
            for (TReplySlot& Slot : Slots)
                if (Slot.Pending)
                    libusb_cancel_transfer(Slot.Transfer);
            if (!Stream.OutDone && (Stream.Failed() || Refused != 0))
                libusb_cancel_transfer(Sender);
        }
        if (!Ending && Stream.OutDone && Sent < Pieces.size()) {
            Refused = SendNext();
            if (Refused != 0) {
                Stream.OutDone = true;
                continue;
            }
        }
        // Each reply is at least one byte, so no more are asked for than
        // could still come.
        for (TReplySlot& Slot : Slots)
            if (!Ending && !Slot.Pending && Stream.Got + static_cast<size_t>(Stream.InFlight) < Stream.Wanted) {
                Refused = libusb_submit_transfer(Slot.Transfer);
                if (Refused != 0)
                    break;
                Slot.Pending = true;
                ++Stream.InFlight;
            }
        timeval Wait{0, 100'000};
        libusb_handle_events_timeout_completed(Usb, &Wait, nullptr);
    }
    libusb_free_transfer(Sender);
    for (TReplySlot& Slot : Slots)
        libusb_free_transfer(Slot.Transfer);
    if (Refused != 0)
        Lost("sending", Refused);
    if (Stream.Failed() || Stream.Got != Stream.Wanted)
        throw TPortError(Describe() + " failed in a transfer of " + std::to_string(OutCount) + " bytes, after "
            + std::to_string(std::min(Stream.Got, Stream.Wanted)) + " of its " + std::to_string(Stream.Wanted)
            + " answer bytes: " + (Stream.Overflow ? "it answered more than was asked" : FailureText(Stream.Failure)));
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
