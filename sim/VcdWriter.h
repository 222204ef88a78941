#pragma once

#include "Trace.h"

#include "files/OutputStream.h"

#include <cstdint>
#include <ostream>
#include <string>

// Value Change Dump of the seven lines, readable by PulseView, GTKWave and
// sigrok-cli. Times are written in the coarsest VCD unit that divides
// StepNs, the step every change time is known to be a multiple of.
class TVcdWriter final : public TTraceSink {
public:
    TVcdWriter(std::ostream& Out, uint64_t StepNs);

    void Start(uint64_t TimeNs, uint8_t Lines) override;
    void Change(uint64_t TimeNs, uint8_t Lines) override;

private:
    void WriteTime(uint64_t TimeNs);

    std::ostream& Out;
    uint64_t UnitNs;
    std::string Timescale;
    uint64_t StartNs = 0;
    uint64_t LastUnit = 0;
    uint8_t Last = 0;
};

// Writes a whole recorded trace in one go, every change at its exact time.
void WriteVcd(std::ostream& Out, const TTrace& Trace);

// A VCD file written as the run goes, for captures longer than the ring. The
// access time may change while it runs, so times are kept to the nanosecond.
// A regular file is put in place only by a successful Finish; a FIFO or device
// is written as the run goes.
class TVcdFile final : public TTraceSink {
public:
    // Throws TFileError when Path cannot be written.
    explicit TVcdFile(const std::string& Path, TStopQuery Stop = {});
    void Start(uint64_t TimeNs, uint8_t Lines) override { Writer.Start(TimeNs, Lines); }
    void Change(uint64_t TimeNs, uint8_t Lines) override { Writer.Change(TimeNs, Lines); }
    // Completes the file and puts it in place; a TFileError, with the target
    // untouched, when any part could not be written.
    void Finish();

private:
    TOutputFile File;
    TOutputStream Stream;
    TVcdWriter Writer;
};
