/*
 * Keeps the newest line changes in a ring and passes each one to an attached sink, whether or not
 * the ring is recording. Changes enter through Record, which Observe calls when the levels differ
 * from Current. Readers then index them oldest first through At.
 */
#include "Trace.h"

TTrace::TTrace(size_t Capacity)
    : Capacity(Capacity ? Capacity : 1)
{
}

void TTrace::SetRecording(bool On, uint64_t TimeNs, uint8_t Lines)
{
    if (On && !Ring)
        Ring = std::make_unique_for_overwrite<TTraceEvent[]>(Slots());
    if (On && !IsRecording) {
        // Clear copies Current into Base, so the starting levels must be set first.
        Current = Lines;
        Clear(TimeNs);
    }
    IsRecording = On;
}

void TTrace::AttachSink(TTraceSink* NewSink, uint64_t TimeNs, uint8_t Lines)
{
    Sink = NewSink;
    Current = Lines;
    if (Sink)
        Sink->Start(TimeNs, Lines);
}

void TTrace::Clear(uint64_t TimeNs)
{
    Count = 0;
    Head = 0;
    Base = Current;
    BaseTime = TimeNs;
}

void TTrace::Record(uint64_t TimeNs, uint8_t Lines)
{
    Current = Lines;
    if (Sink)
        Sink->Change(TimeNs, Lines);
    if (!IsRecording)
        return;
    Ring[Head] = {TimeNs, Lines};
    // Every change passes here: a compare is far cheaper than a division.
    if (++Head == Slots())
        Head = 0;
    if (Count < Slots())
        ++Count;
}

size_t TTrace::FirstAtOrAfter(uint64_t TimeNs) const
{
    // Binary search, which needs times that never decrease: for 10, 20, 20, 30 and TimeNs 20 it
    // returns 1.
    size_t Low = 0;
    size_t High = Size();
    while (Low < High) {
        const size_t Middle = (Low + High) / 2;
        if (At(Middle).TimeNs < TimeNs)
            Low = Middle + 1;
        else
            High = Middle;
    }
    return Low;
}

std::vector<TTraceEvent> TTrace::Events() const
{
    std::vector<TTraceEvent> InOrder;
    InOrder.reserve(Size());
    for (size_t I = 0; I < Size(); ++I)
        InOrder.push_back(At(I));
    return InOrder;
}
