#pragma once

#include "Trace.h"

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

// Value Change Dump of the seven lines, readable by PulseView, GTKWave and
// sigrok-cli. Times are written in units of the bench access time.
class TVcdWriter final : public TTraceSink {
public:
    TVcdWriter(std::ostream& Out, uint64_t AccessTimeNs);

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

// Writes a whole recorded trace in one go.
void WriteVcd(std::ostream& Out, const TTrace& Trace, uint64_t AccessTimeNs);

// A VCD file written as the run goes, for captures longer than the ring.
class TVcdFile final : public TTraceSink {
public:
    TVcdFile(const std::string& Path, uint64_t AccessTimeNs);
    bool IsOpen() const { return File.is_open(); }
    void Start(uint64_t TimeNs, uint8_t Lines) override { Writer.Start(TimeNs, Lines); }
    void Change(uint64_t TimeNs, uint8_t Lines) override { Writer.Change(TimeNs, Lines); }
    bool Finish();

private:
    std::ofstream File;
    TVcdWriter Writer;
};
