#include "Vs10xxPlayer.h"

#include "Vs10xxControl.h"
#include "Vs10xxTransactions.h"

#include <vector>

namespace {
constexpr size_t FillBeforeCancel = 2052;
constexpr size_t MostFillAfterCancel = 2048;
constexpr size_t ZerosAfterStream = 2048;
constexpr size_t Burst = 32;
// A chip still playing what it holds keeps DREQ low that long at most.
constexpr uint32_t DataRequestWaitMs = 2000;

enum class TFillEnd { Sent, Ended, NoDataRequest };
// Fill bytes in bursts under DREQ, never into a full FIFO; Between runs
// after each burst and ends the fill when it says so.
TFillEnd SendFill(TSession& Session, uint8_t Fill, size_t Count, const std::function<bool()>& Between = {})
{
    const std::vector<uint8_t> Bytes(Burst, Fill);
    for (size_t Sent = 0; Sent < Count; Sent += Burst) {
        if (!Vs10xxWaitForDataRequest(Session, DataRequestWaitMs))
            return TFillEnd::NoDataRequest;
        Vs10xxSendData(Session, Bytes.data(), std::min(Burst, Count - Sent));
        if (Between && Between())
            return TFillEnd::Ended;
    }
    return TFillEnd::Sent;
}

void EndStream(TSession& Session, TVs10xxChip Chip, TPlayEnd End)
{
    if (!Vs10xxFactsOf(Chip).HasCancel) {
        if (End != TPlayEnd::Finished || SendFill(Session, 0, ZerosAfterStream) != TFillEnd::Sent)
            Vs10xxSoftwareReset(Session, DataRequestWaitMs);
        return;
    }
    const auto Fill = static_cast<uint8_t>(Vs10xxReadWram(Session, Vs10xx::EndFillByte));
    // A chip that took nothing for so long is reset rather than waited on again.
    if (End == TPlayEnd::DataRequestTimedOut
        || (End == TPlayEnd::Finished && SendFill(Session, Fill, FillBeforeCancel) != TFillEnd::Sent)) {
        Vs10xxSoftwareReset(Session, DataRequestWaitMs);
        return;
    }
    const uint16_t Mode = Vs10xxReadRegister(Session, Vs10xx::Mode);
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Mode | Vs10xx::SmCancel);
    const TFillEnd Cancelled = SendFill(Session, Fill, MostFillAfterCancel,
        [&Session] { return !(Vs10xxReadRegister(Session, Vs10xx::Mode) & Vs10xx::SmCancel); });
    if (Cancelled != TFillEnd::Ended)
        Vs10xxSoftwareReset(Session, DataRequestWaitMs);
}
} // namespace

TStreamWire Vs10xxWire(TSession& Session, TVs10xxChip Chip)
{
    return {[&Session](const uint8_t* Bytes, size_t Count) { Vs10xxSendData(Session, Bytes, Count); },
        [&Session, Chip](TPlayEnd End) { EndStream(Session, Chip, End); },
        [&Session] { return Vs10xxReadDecodeTime(Session); }, [&Session] { return Vs10xxReadStreamInfo(Session); },
        // The chip keeps counting from the last stream unless reset (VS1053b data sheet 9.6.5: written twice, so
        // the firmware cannot overwrite it).
        [&Session] {
            Vs10xxWriteRegister(Session, Vs10xx::DecodeTime, 0);
            Vs10xxWriteRegister(Session, Vs10xx::DecodeTime, 0);
        }};
}
