#include "Trace.h"

TTrace::TTrace(size_t Capacity)
    : Capacity(Capacity ? Capacity : 1)
{
}

void TTrace::SetRecording(bool On, uint64_t TimeNs, uint8_t Lines)
{
    if (On && !IsRecording) {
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
    Ring.clear();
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
    if (Ring.size() < Capacity) {
        Ring.push_back({TimeNs, Lines});
        return;
    }
    Base = Ring[Head].Lines;
    BaseTime = Ring[Head].TimeNs;
    Ring[Head] = {TimeNs, Lines};
    Head = (Head + 1) % Capacity;
}

size_t TTrace::FirstAtOrAfter(uint64_t TimeNs) const
{
    size_t Low = 0;
    size_t High = Ring.size();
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
    InOrder.reserve(Ring.size());
    InOrder.insert(InOrder.end(), Ring.begin() + static_cast<std::ptrdiff_t>(Head), Ring.end());
    InOrder.insert(InOrder.end(), Ring.begin(), Ring.begin() + static_cast<std::ptrdiff_t>(Head));
    return InOrder;
}
