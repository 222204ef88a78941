/*
 * Turns recorded line changes back into bytes by replaying them from a point ahead of the wanted
 * time. DecodeStart picks the first change to replay. DecodeWire then samples SI and SO at each
 * rising clock edge inside a byte, carrying the levels and the bit count from one change to the
 * next.
 */
#include "TraceDecoder.h"

#include "Lines.h"

namespace {

// Where decoding may safely begin: a chip-enable edge, so that frames are
// counted from their first bit.
size_t DecodeStart(const TTrace& Trace, size_t First, size_t LookBack)
{
    const size_t Limit = First > LookBack ? First - LookBack : 0;
    for (size_t I = First; I > Limit; --I) {
        const uint8_t Before = Trace.LinesBefore(I - 1);
        if (Line::Level(Before ^ Trace.At(I - 1).Lines, Line::CE))
            return I - 1;
    }
    // With no edge in reach, Bits starts at -1, so the rest of a frame already under way is
    // skipped, not read from a wrong bit.
    return Limit;
}

} // namespace

std::vector<TWireByte> DecodeWire(const TTrace& Trace, uint64_t FromNs, uint64_t ToNs, size_t LookBack)
{
    std::vector<TWireByte> Bytes;
    const size_t First = Trace.FirstAtOrAfter(FromNs);
    size_t I = DecodeStart(Trace, First, LookBack);
    uint8_t Lines = Trace.LinesBefore(I);
    TWireByte Current{};
    int Bits = -1; // -1: not inside a byte
    for (; I < Trace.Size() && Trace.At(I).TimeNs <= ToNs; ++I) {
        const TTraceEvent& Event = Trace.At(I);
        const uint8_t Differs = Lines ^ Event.Lines;
        Lines = Event.Lines;
        const bool InFrame = !Line::Level(Lines, Line::CE);
        if (Line::Level(Differs, Line::CE)) {
            Bits = -1;
            if (InFrame)
                Bits = 0;
        }
        if (!Line::Level(Differs, Line::SCL) || !Line::Level(Lines, Line::SCL))
            continue;
        // Outside a frame, a high D/C at a rising clock marks the first bit of a byte; after eight
        // bits the next byte needs a new mark.
        if (Bits < 0 && !InFrame && Line::Level(Lines, Line::DC)) {
            Bits = 0;
        }
        if (Bits < 0)
            continue;
        if (Bits == 0) {
            Current = {
                Event.TimeNs, Event.TimeNs, InFrame ? TWireByte::TKind::Frame : TWireByte::TKind::Stream, 0, 0, false};
        }
        Current.Out = static_cast<uint8_t>(Current.Out << 1 | (Line::Level(Lines, Line::SI) ? 1 : 0));
        Current.In = static_cast<uint8_t>(Current.In << 1 | (Line::Level(Lines, Line::SO) ? 1 : 0));
        if (++Bits == 8) {
            Current.EndNs = Event.TimeNs;
            Current.DC = Line::Level(Lines, Line::DC);
            if (Current.EndNs >= FromNs)
                Bytes.push_back(Current);
            Bits = InFrame ? 0 : -1;
        }
    }
    return Bytes;
}
