#pragma once

#include "sim/Trace.h"

#include "files/OutputStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The coarsest step a viewer needs to place every change of a bench whose
// accesses take AccessTimeNs: 1, 10 or 100 of a unit VCD has, else 1 ns.
struct TTraceStep {
    uint64_t Ns;
    std::string Text; // "1 us"
};
TTraceStep TraceStep(uint64_t AccessTimeNs);

// Value Change Dump of the seven lines, readable by PulseView, GTKWave and
// sigrok-cli. Times are written in the coarsest VCD unit that divides
// StepNs, the step every change time is known to be a multiple of.
class TVcdWriter final : public TTraceSink {
public:
    TVcdWriter(std::ostream& Out, uint64_t StepNs);

    void Start(uint64_t TimeNs, uint8_t Lines) override;
    void Change(uint64_t TimeNs, uint8_t Lines) override;

    const TTraceStep& Step() const { return Unit; }
    // Bench time of the first change that had to share its step with the
    // one before (the access time became finer than the step).
    std::optional<uint64_t> FirstSharedNs() const { return SharedNs; }

private:
    void WriteTime(uint64_t TimeNs);

    std::ostream& Out;
    TTraceStep Unit;
    std::optional<uint64_t> SharedNs;
    uint64_t StartNs = 0;
    uint64_t LastStep = 0;
    uint64_t LastNs = 0;
    uint8_t Last = 0;
};

// Writes a whole recorded trace in one go, every change at its exact time.
void WriteVcd(std::ostream& Out, const TTrace& Trace);

// A VCD file written as the run goes, for captures longer than the ring. The
// access time may change while it runs, so times are kept to the nanosecond
// unless a step is given. A regular file is put in place only by a
// successful Finish; a FIFO or device is written as the run goes.
class TVcdFile final : public TTraceSink {
public:
    // Throws TFileError when Path cannot be written.
    explicit TVcdFile(const std::string& Path, TStopQuery Stop = {});
    // Into a file already open, in the steps an access time needs.
    TVcdFile(std::unique_ptr<TOutputFile> Opened, uint64_t AccessTimeNs);
    void Start(uint64_t TimeNs, uint8_t Lines) override { Writer.Start(TimeNs, Lines); }
    void Change(uint64_t TimeNs, uint8_t Lines) override { Writer.Change(TimeNs, Lines); }
    // Completes the file and puts it in place; a TFileError, with the target
    // untouched, when any part could not be written.
    void Finish();
    const TVcdWriter& Written() const { return Writer; }

private:
    std::unique_ptr<TOutputFile> File;
    TOutputStream Stream;
    TVcdWriter Writer;
};
