#include "VlsiDecoder.h"

#include "Lines.h"

void TVlsiDecoder::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
{
    NowNs = TimeNs;
    const uint8_t Before = Lines;
    Lines = Outputs;
    if (!Line::Level(Outputs, Line::RES)) {
        if (!HeldInReset)
            HardwareReset(TimeNs);
        HeldInReset = true;
        return;
    }
    if (HeldInReset) {
        HeldInReset = false;
        ResetReleased(TimeNs);
    }
    RunUntil(TimeNs);
    const uint8_t Differs = Before ^ Outputs;
    if (Line::Level(Differs, Line::CE))
        Sci.Restart();
    SerialLines(TimeNs, Differs, Outputs);
}

void TVlsiDecoder::SciClock(bool Rising, uint64_t TimeNs)
{
    if (!Rising) {
        Sci.Fall();
        return;
    }
    const TSciShifter::TAccess Access = Sci.Rise(Line::Level(Lines, Line::SI));
    if (Access.Kind == TSciShifter::TAccess::TKind::Read)
        Sci.Answer(SciRead(Access.Address));
    else if (Access.Kind == TSciShifter::TAccess::TKind::Write)
        SciWrite(Access.Address, Access.Value, TimeNs);
}

bool TVlsiDecoder::SerialOut(uint64_t)
{
    return Sci.SerialOut(!Line::Level(Lines, Line::CE));
}

TDrive TVlsiDecoder::SerialOutDrive(uint64_t)
{
    return Sci.SerialOutDrive(!Line::Level(Lines, Line::CE));
}

bool TVlsiDecoder::DataRequest(uint64_t TimeNs)
{
    TimePassed(TimeNs);
    return WantsData();
}

uint64_t TVlsiDecoder::NextInputChangeNs(uint64_t TimeNs)
{
    if (HeldInReset)
        return UINT64_MAX;
    if (TimeNs < StartUpEndNs)
        return StartUpEndNs;
    return Streaming() ? Sound.NextChangeNs(TimeNs) : UINT64_MAX;
}

// A player that ignores DREQ loses bytes, as on the chip.
bool TVlsiDecoder::Queue(uint8_t Byte, uint64_t TimeNs)
{
    // A FIFO's worth of zeros is a player's end of its stream.
    ZeroRun = Byte == 0 ? ZeroRun + 1 : 0;
    if (ZeroRun == Fifo.Size())
        Sound.StreamEnded();
    if (!Fifo.Push(Byte, TimeNs))
        return false;
    SayLostBytes();
    Sound.DataCame(TimeNs);
    MarkChanged();
    return true;
}

void TVlsiDecoder::SayLostBytes()
{
    if (const auto Lost = Fifo.TakeLost())
        Report(Lost->SinceNs, std::to_string(Lost->Bytes) + " stream bytes lost, " + LostText);
}

void TVlsiDecoder::TimePassed(uint64_t TimeNs)
{
    NowNs = TimeNs;
    if (!HeldInReset)
        RunUntil(TimeNs);
}
