#include "UsbAdapterBackend.h"

#include "port/ParallelPortFunctions.h"

TUsbAdapterBackend::TUsbAdapterBackend(std::unique_ptr<TUsbLink> Link, const TAdapterPins& Wiring)
    : Link(std::move(Link))
    , Wiring(Wiring)
{
}

bool TUsbAdapterBackend::Open()
{
    if (IsOpen)
        return true;
    const std::string Why = Link->Open();
    if (!Why.empty())
        return Refuse(Why);
    StartAtRest();
    TransferFailed = false;
    LinesReleased = false;
    std::string Refused;
    try {
        Refused = SetUp();
    } catch (const TPortError& Error) {
        Refused = Error.what();
    }
    if (!Refused.empty()) {
        Link->Close();
        return Refuse(Refused);
    }
    IsOpen = true;
    return true;
}

bool TUsbAdapterBackend::Close()
{
    if (!IsOpen)
        return false;
    try {
        Flush();
    } catch (const TPortError&) {
        DropHeld(); // the adapter is gone; nothing more can reach it
    }
    if (TransferFailed && !LinesReleased)
        Deselect();
    Link->Close();
    IsOpen = false;
    return true;
}

void TUsbAdapterBackend::Deselect()
{
    try {
        DropHeld();
        EncodeLines((LinesWritten() | 1u << PinChipEnable) & 0x1F);
        Flush();
    } catch (const TPortError&) {
        DropHeld(); // gone: it cannot be reached to be deselected
    }
}

void TUsbAdapterBackend::ReleaseLines()
{
    if (!IsOpen)
        return;
    try {
        Out(DataPort, static_cast<uint8_t>(LinesWritten() | 1u << PinChipEnable));
        EncodeRelease();
        LinesReleased = true;
        Flush();
    } catch (const TPortError&) {
        DropHeld(); // gone: its lines are released already
    }
}

void TUsbAdapterBackend::Exchange(
    const std::vector<uint8_t>& Commands, const std::vector<size_t>& Ends, uint8_t* Answer, size_t AnswerBytes)
{
    if (!IsOpen)
        throw TPortError(PrivilegedInstructionText);
    try {
        Link->Transfer(Commands.data(), Commands.size(), Ends, Answer, AnswerBytes);
    } catch (const TPortError&) {
        TransferFailed = true;
        throw;
    }
}

// Chip enable is inverted as the bit-banged frames invert it: through the
// held line states, so they and the data register stay one.
void TUsbAdapterBackend::Begin()
{
    TogglePortBit(*this, DataPort, PinChipEnable);
}

void TUsbAdapterBackend::End()
{
    TogglePortBit(*this, DataPort, PinChipEnable);
}

void TUsbAdapterBackend::Receive(uint8_t* Bytes, size_t Count)
{
    ReceiveLater(Bytes, Count);
    Collect();
}

void TUsbAdapterBackend::Collect()
{
    if (!Held.empty())
        SendHeld();
}
