#pragma once

#include "CaptureLines.h"
#include "DeviceModel.h"
#include "Trace.h"
#include "VcdReader.h"

#include <cstdint>
#include <functional>
#include <vector>

// An input line (SO, DREQ) where the capture and the model part: the
// capture's level from TimeNs on, the model's the other.
struct TInputDisagreement {
    unsigned Line;
    uint64_t TimeNs;
    bool Captured;
};

struct TReplaySummary {
    uint64_t Changes = 0; // line changes replayed
    uint64_t FirstNs = 0;
    uint64_t EndNs = 0; // the capture's last time replayed
    uint64_t UnknownValues = 0; // x or z on a line, which keeps its level
    uint64_t Disagreements = 0;
    std::vector<TInputDisagreement> First; // the first few, in time order
    bool Stopped = false;
};

struct TReplayOptions {
    // The chip sees everything up to ToNs; what it says and plays, and where
    // it parts from the capture, counts from FromNs.
    uint64_t FromNs = 0;
    uint64_t ToNs = UINT64_MAX;
    // Capture time 0 is this time on the model's clock.
    uint64_t OffsetNs = 0;
    uint8_t Required = 0;
    std::vector<TLineChoice> Choices;
    size_t MostDisagreementsKept = 10;
    // Called once, as the window opens.
    std::function<void()> WindowOpens;
    // Gets the capture's seven lines as replayed (SO and DREQ as captured
    // where the capture has them, else as the model drives them).
    TTraceSink* Lines = nullptr;
    std::function<bool()> Stop;
};

// Replays a capture into one chip: the chip starts as at power-on with the
// capture's first levels, and every change of the output lines reaches it at
// the capture's time. What it answers on SO (sampled on rising clock edges
// while selected) and DREQ is compared with what the capture holds.
TReplaySummary ReplayCapture(TVcdReader& Reader, TDeviceModel& Model, const TReplayOptions& Options);
