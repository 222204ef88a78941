#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TTraceEvent {
    uint64_t TimeNs;
    uint8_t Lines; // all seven lines after the change
};

// Receives every change as it happens, in order (a VCD file being written).
class TTraceSink {
public:
    virtual ~TTraceSink() = default;
    virtual void Start(uint64_t TimeNs, uint8_t Lines) = 0;
    virtual void Change(uint64_t TimeNs, uint8_t Lines) = 0;
};

// Every change of the seven lines with its bench time. Memory is bounded: the
// ring keeps the newest Capacity changes; a sink sees all of them.
class TTrace {
public:
    explicit TTrace(size_t Capacity = 1u << 20);

    void SetRecording(bool On, uint64_t TimeNs, uint8_t Lines);
    void AttachSink(TTraceSink* Sink, uint64_t TimeNs, uint8_t Lines);
    bool Active() const { return IsRecording || Sink != nullptr; }
    bool HasSink() const { return Sink != nullptr; }

    void Observe(uint64_t TimeNs, uint8_t Lines)
    {
        if (Lines != Current)
            Record(TimeNs, Lines);
    }

    // What the ring holds: the levels before its oldest change, and the changes.
    uint8_t BaseLines() const { return Full() ? Ring[Head].Lines : Base; }
    uint64_t BaseTimeNs() const { return Full() ? Ring[Head].TimeNs : BaseTime; }
    std::vector<TTraceEvent> Events() const;
    // The ring in time order without copying it: At(0) is the oldest change.
    size_t Size() const { return Full() ? Capacity : Count; }
    const TTraceEvent& At(size_t I) const { return Full() ? Ring[(Head + 1 + I) % Slots()] : Ring[I]; }
    // Index of the first change at or after TimeNs (Size() when none).
    size_t FirstAtOrAfter(uint64_t TimeNs) const;
    // Levels just before change I (BaseLines() for the first).
    uint8_t LinesBefore(size_t I) const { return I == 0 ? Base : At(I - 1).Lines; }

private:
    // One slot more than the capacity: once full, the slot about to be
    // overwritten is the oldest change's predecessor, so the levels before the
    // oldest change cost nothing to keep.
    size_t Slots() const { return Capacity + 1; }
    bool Full() const { return Count == Slots(); }
    void Clear(uint64_t TimeNs);
    void Record(uint64_t TimeNs, uint8_t Lines);

    // Allocated when recording first starts; pages are touched only as the
    // ring fills.
    std::unique_ptr<TTraceEvent[]> Ring;
    size_t Capacity;
    size_t Head = 0; // the slot the next change goes to
    size_t Count = 0; // slots written since the ring was cleared, up to Slots()
    bool IsRecording = false;
    TTraceSink* Sink = nullptr;
    uint8_t Current = 0;
    uint8_t Base = 0;
    uint64_t BaseTime = 0;
};
