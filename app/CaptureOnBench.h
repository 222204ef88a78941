#pragma once

#include "sim/SimulatedBench.h"

#include <cstdint>
#include <string>

// A capture opened on the bench: replayed into the plugged device from the
// bench's present time on, its lines going into the bench's trace, so the
// analyser shows them with their bytes and the log's times point into them.
// Bench time then stands at the capture's end. It is replayed as korvane-cli
// replay does: from the chip's power-on when told so, else caught
// mid-session; what a display had to assume is said in the bench log.
class TCaptureOnBench {
public:
    // Raises TCaptureError or TFileError when the capture cannot be replayed;
    // a runtime_error when no device is plugged.
    TCaptureOnBench(TSimulatedBench& Sim, std::string Path, bool PowerOn);

    // The device again as it was at a bench time inside the capture, replayed
    // from the start in silence; false when the time is outside it.
    bool ShowAt(uint64_t BenchNs);
    TSimulatedBench::TDevice Device() const { return Replayed; }
    // Where the capture starts on the bench's clock.
    uint64_t StartNs() const { return OffsetNs; }

private:
    TSimulatedBench& Sim;
    std::string Path;
    TSimulatedBench::TDevice Replayed;
    bool PowerOn;
    uint64_t OffsetNs;
    uint64_t EndNs = 0;
};
