// The flash in a replayed capture: what it cannot know it takes from the
// real chip's answers, and an operation lasts as long as the capture shows.
#include "SpiFlash.h"

#include "BenchLog.h"

#include "chips/FlashProtection.h"
#include "chips/Sfdp.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace SpiNor;

namespace {

std::string HexByte(uint8_t Value)
{
    char Text[4];
    std::snprintf(Text, sizeof Text, "%02X", Value);
    return Text;
}

std::string CellAddress(uint32_t Address)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%06X", Address);
    return Text;
}

// "7.2 s", "3 ms", "700 us": a busy time as a datasheet gives it.
std::string Duration(uint64_t Ns)
{
    char Text[32];
    if (Ns >= 1'000'000'000)
        std::snprintf(Text, sizeof Text, "%.3g s", double(Ns) / 1e9);
    else if (Ns >= 1'000'000)
        std::snprintf(Text, sizeof Text, "%.3g ms", double(Ns) / 1e6);
    else
        std::snprintf(Text, sizeof Text, "%.3g us", double(Ns) / 1e3);
    return Text;
}

} // namespace

// The unknown masks have a bit set where the model cannot vouch for its own value. A capture that
// starts at power-on leaves no status bit unknown; any other leaves all eight open until the first
// status read. KnownBits works the other way round: a set bit is known, and an empty vector means
// that every cell is known.
void TSpiFlash::FollowCapture(const TCaptureStart& Start)
{
    FollowingCapture = true;
    CaptureOffsetNs = Start.OffsetNs;
    Sr1Unknown = Start.PowerOn ? 0 : 0xFF;
    Sr2Unknown = Start.PowerOn || !FlashPart.Status.HasSr2 ? 0 : 0xFF;
    IdUnknown = !Start.PartGiven;
    if (Start.CellsGiven)
        KnownBits.clear();
    else
        KnownBits.assign(FlashPart.Size, 0);
    SaidCellsTaken = false;
}

std::string TSpiFlash::CaptureTime(uint64_t TimeNs) const
{
    // The min keeps the unsigned subtraction from wrapping: with an offset of 500 ns, a time of
    // 300 ns gives 0.
    return BenchTime(TimeNs - std::min(TimeNs, CaptureOffsetNs));
}

// While an operation runs in a replay, busy and write enable end when the
// capture shows it; the SFDP is built from the table, not the maker's.
uint8_t TSpiFlash::UnknownBits(TOutput Kind, uint32_t Where) const
{
    switch (Kind) {
    case TOutput::Id:
        return IdUnknown ? 0xFF : 0;
    case TOutput::Status1:
        // Even after the first status read has cleared Sr1Unknown, these two bits open up again
        // for as long as an operation is pending.
        return static_cast<uint8_t>(
            Sr1Unknown | (FollowingCapture && OperationPending ? StatusBusy | StatusWriteEnabled : 0));
    case TOutput::Status2:
        return Sr2Unknown;
    case TOutput::Sfdp:
    case TOutput::BlockRegister:
    case TOutput::ExtendedAddress:
        // No read settles these three: TakeFromCapture drops their bytes, so they stay unknown
        // until the replay ends.
        return FollowingCapture ? 0xFF : 0;
    case TOutput::Cell:
        // KnownBits is inverted to give the mask: a cell whose known bits are 0xF0 yields 0x0F.
        return KnownBits.empty() ? 0 : static_cast<uint8_t>(~KnownBits[Where]);
    }
    return 0;
}

TDrive TSpiFlash::SerialOutDrive(uint64_t)
{
    if (!DrivesSerialOut())
        return TDrive::Open;
    return (OutUnknown >> OutBit) & 1 ? TDrive::Unknown : TDrive::Known;
}

// Collects one output byte bit by bit and hands it on at bit 0, the last one. Only high bits are
// stored, so Seen must be zero when a byte begins.
void TSpiFlash::SerialOutSeen(uint64_t TimeNs, bool High)
{
    if (!DrivesSerialOut())
        return;
    if (High)
        Seen |= static_cast<uint8_t>(1u << OutBit);
    if (OutBit == 0)
        TakeFromCapture(TimeNs);
}

std::string TSpiFlash::SerialOutMeaning() const
{
    switch (OutKind) {
    case TOutput::Id:
        return "the ID, " + IdText(FlashPart.Id) + " for the " + FlashPart.Name;
    case TOutput::Status1:
        return "the status";
    case TOutput::Status2:
        return "status register 2";
    case TOutput::Sfdp:
        return "the SFDP";
    case TOutput::BlockRegister:
        return "the block protection register";
    case TOutput::ExtendedAddress:
        return "the extended address register";
    case TOutput::Cell:
        return "cell " + CellAddress(OutWhere);
    }
    return {};
}

// A whole byte shifted out: its unknown bits are the capture's from now on.
void TSpiFlash::TakeFromCapture(uint64_t TimeNs)
{
    const uint8_t Unknown = std::exchange(OutUnknown, 0);
    // Merges bit by bit: with Before 0xA5, Unknown 0x0F and Seen 0x3C the result is 0xA0 | 0x0C =
    // 0xAC.
    const auto Taken = [&](uint8_t Before) { return static_cast<uint8_t>((Before & ~Unknown) | (Seen & Unknown)); };
    switch (OutKind) {
    case TOutput::Cell:
        // A fully known byte must stop here, because KnownBits may then be empty and could not be
        // indexed below.
        if (Unknown == 0)
            return;
        Cells[OutWhere] = Taken(Cells[OutWhere]);
        KnownBits[OutWhere] = 0xFF;
        MarkChanged();
        if (!std::exchange(SaidCellsTaken, true))
            SayTaken(TimeNs,
                "cells the capture did not write taken from its reads, the first at " + CellAddress(OutWhere) + " at "
                    + CaptureTime(TimeNs));
        return;
    case TOutput::Status1:
        if (Unknown != 0)
            TakeStatus(TimeNs, Unknown);
        return;
    case TOutput::Status2:
        if (Unknown == 0)
            return;
        Sr2 = Taken(Sr2);
        Sr2Unknown = 0;
        SayTaken(TimeNs, "status register 2 " + HexByte(Sr2) + " taken from the capture at " + CaptureTime(TimeNs));
        return;
    case TOutput::Id:
        SeenId[OutWhere] = Seen;
        // The count moves on only for the byte that is next in order, so 0, 1, 2 reach TakeId,
        // while a second byte 0 after the first changes nothing.
        if (OutWhere == IdBytesSeen && ++IdBytesSeen == 3 && IdUnknown)
            TakeId(TimeNs);
        return;
    case TOutput::Sfdp:
    case TOutput::BlockRegister:
    case TOutput::ExtendedAddress:
        return;
    }
}

// Applies the captured status bits to the model. They are unknown for two reasons: nothing has
// shown them yet (Sr1Unknown), or an operation is pending and the capture decides when it ends.
void TSpiFlash::TakeStatus(uint64_t TimeNs, uint8_t Unknown)
{
    const uint8_t Captured = Seen & Unknown;
    const uint8_t FromBefore = Captured & Sr1Unknown; // what nothing in the capture explains
    if (Unknown & StatusBusy) {
        const bool Busy = Captured & StatusBusy;
        // The first status read without busy ends the operation, however long the part's own
        // figures say it lasts; a time beyond the maximum is only reported.
        if (OperationPending && !Busy) {
            const uint64_t Took = TimeNs - OperationStartNs;
            if (!OperationName.empty() && Took > OperationMaxNs)
                Disagree(TimeNs,
                    OperationName + " busy " + Duration(Took) + ", the part's maximum is " + Duration(OperationMaxNs));
            EndOperation();
        } else if (!OperationPending && Busy) {
            // Under way before the capture began: it ends when the capture shows.
            OperationPending = true;
            // An empty name marks an operation whose start was not seen. The duration checks here
            // and in ReplayEnds skip it, as there is no start to measure from.
            OperationName.clear();
        }
        if (Busy)
            LastBusySeenNs = TimeNs;
    }
    // Set after EndOperation, so the captured bit has the last word on write enable.
    if (Unknown & StatusWriteEnabled)
        WriteEnabled = Captured & StatusWriteEnabled;
    // Only bits never seen before are stored. Busy and write enable live in OperationPending and
    // WriteEnabled, so they are masked out of Sr1Bits.
    const auto Kept = static_cast<uint8_t>(Unknown & Sr1Unknown & ~(StatusBusy | StatusWriteEnabled | StatusAai));
    Sr1Bits = static_cast<uint8_t>((Sr1Bits & ~Kept) | (Captured & Kept));
    MarkChanged();
    // Later reads settle only the bits of a running operation and need no message.
    if (Sr1Unknown == 0)
        return;
    Sr1Unknown = 0;
    std::string Before;
    const auto Add = [&Before](const std::string& Words) { Before += (Before.empty() ? "" : ", ") + Words; };
    if (FromBefore & StatusBusy)
        Add("an operation under way");
    if (FromBefore & StatusWriteEnabled)
        Add("write enabled");
    // Reads the merged Sr1Bits, so it has to come after the captured bits are stored.
    if (Sr1Bits & FlashPart.Status.BpMask())
        Add("protected (" + ProtectionText(FlashPart, Sr1Bits, Sr2) + ")");
    SayTaken(TimeNs,
        "status " + HexByte(Status(TimeNs)) + " taken from the capture at " + CaptureTime(TimeNs)
            + (Before.empty() ? "" : ": " + Before + " before it began"));
}

// The part is the one answering the capture's ID; one the table does not
// know leaves the part as it was, answering that ID from now on.
void TSpiFlash::TakeId(uint64_t TimeNs)
{
    IdUnknown = false;
    const std::vector<const TFlashPart*> Parts = FlashPartsWithId(SeenId);
    const std::string Answers = "the capture's chip answers " + IdText(SeenId) + " at " + CaptureTime(TimeNs) + ": ";
    if (Parts.empty()) {
        // Only the ID changes; size, cells and timing stay those of the part in use.
        FlashPart.Id = SeenId;
        SayTaken(TimeNs, Answers + "a part not in the table, replayed as the " + FlashPart.FullName());
        return;
    }
    // Lists the other parts sharing the ID: for A, B and C it becomes " (or B, C)", and for a
    // single match it stays empty.
    std::string Others;
    for (size_t I = 1; I < Parts.size(); ++I)
        Others += (I == 1 ? " (or " : ", ") + std::string(Parts[I]->Name) + (I + 1 == Parts.size() ? ")" : "");
    SayTaken(TimeNs, Answers + Parts[0]->FullName() + Others);
    if (Parts[0]->Id == FlashPart.Id && Parts[0]->Name == std::string_view(FlashPart.Name))
        return;
    const TFlashPart& Part = *Parts[0];
    FlashPart = Part;
    Sfdp = BuildSfdp(FlashPart);
    // Cells already taken or written keep their contents; added ones read as erased, 0xFF.
    // KnownBits has to grow with them, with the new cells unknown, but an empty one stays empty
    // because that means all known.
    Cells.resize(FlashPart.Size, 0xFF);
    if (!KnownBits.empty())
        KnownBits.resize(FlashPart.Size, 0);
    if (!FlashPart.Status.HasSr2)
        Sr2Unknown = 0;
    MarkChanged();
}

// The chip goes on as a live one, with what the capture left it.
void TSpiFlash::ReplayEnds(uint64_t)
{
    if (!FollowingCapture)
        return;
    // Measured to the last read that showed busy, not to the end of the capture. If that read came
    // before this operation started, the min makes the result 0 instead of a wrapped number.
    const uint64_t Busy = LastBusySeenNs - std::min(LastBusySeenNs, OperationStartNs);
    if (OperationPending && !OperationName.empty() && Busy > OperationMaxNs)
        Disagree(LastBusySeenNs,
            OperationName + " still busy after " + Duration(Busy) + " when the capture ends, the part's maximum is "
                + Duration(OperationMaxNs));
    if (OperationPending)
        EndOperation();
    FollowingCapture = false;
    // With these masks zero, KnownBits empty and FollowingCapture false, UnknownBits returns 0 for
    // every kind of output.
    Sr1Unknown = Sr2Unknown = 0;
    IdUnknown = false;
    KnownBits.clear();
}
