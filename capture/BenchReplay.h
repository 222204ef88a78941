#pragma once

#include "CaptureReplay.h"

#include "sim/SimulatedBench.h"

#include <string>
#include <vector>

// How a capture begins for the bench's chip: at its power-on, or in the
// middle of a session (what the chip held then taken from the capture, or
// assumed and said); the flash's part and cells given or not.
struct TCaptureBegins {
    bool PowerOn = false;
    bool FlashPartGiven = false;
    bool FlashCellsGiven = false;
};

struct TBenchReplay {
    TReplaySummary Summary;
    // A display's register values the capture never set, at capture times
    // (UINT64_MAX for those never set at all).
    std::vector<TAssumedRegister> Assumed;
};

// The one way a capture is replayed into one of the bench's chips, for the
// command line and the window alike: the chip readied as the capture begins,
// then replayed (Options' device lines and power-on are set here).
TBenchReplay ReplayOnBench(TSimulatedBench& Sim, TSimulatedBench::TDevice Device, TVcdReader& Reader,
    TReplayOptions Options, const TCaptureBegins& Begins);

// What was assumed, as said: each register that mattered on its own line
// with its capture time, those never set on one line together (UINT64_MAX).
struct TAssumedLine {
    uint64_t TimeNs;
    std::string Text;
};
std::vector<TAssumedLine> AssumedLines(const TBenchReplay& Replay);
