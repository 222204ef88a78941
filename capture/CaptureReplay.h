#pragma once

#include "CaptureLines.h"
#include "VcdReader.h"

#include "sim/DeviceModel.h"
#include "sim/Trace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the capture and the model part: on an input line (SO, DREQ) the
// capture's level at TimeNs, the model's the other, and what the chip was
// shifting out; or, with Line at Line::Count, what a real chip would not
// have done.
struct TDisagreement {
    unsigned Line;
    uint64_t TimeNs;
    bool Captured;
    std::string What;
};

struct TReplaySummary {
    uint64_t Changes = 0; // line changes replayed
    uint64_t FirstNs = 0;
    uint64_t EndNs = 0; // the capture's last time replayed
    uint64_t UnknownValues = 0; // x or z on a line, which keeps its level
    uint64_t Disagreements = 0;
    std::vector<TDisagreement> First; // the first few, in time order
    // State the chip took over from the capture, each said once.
    std::vector<TReplayNote> Taken;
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
    // Lines the chip listens to; one of them the capture lacks rests high
    // (never asserted), said once.
    uint8_t Listens = 0;
    // Whether the chip is powered on as the capture begins; a caller that
    // readied it for a capture taken mid-session says no.
    bool PowersOn = true;
    std::vector<TLineChoice> Choices;
    size_t MostDisagreementsKept = 10;
    // Called once, as the window opens.
    std::function<void()> WindowOpens;
    // Gets the capture's seven lines as replayed (SO and DREQ as captured
    // where the capture has them, else as the model drives them).
    TTraceSink* Lines = nullptr;
    std::function<bool()> Stop;
};

// Replays a capture into one chip: the chip is powered on (unless told not
// to) and sees the capture's first levels, then every change of the output
// lines at the capture's time; a stop asked by Stop, or raised by the
// capture's source as TCaptureStopped, ends it as Stopped. What it drives on SO (sampled on rising clock edges while
// selected, where it knows the level) and DREQ is compared with what the
// capture holds: SO counts once a chip-enable frame, DREQ once a run.
TReplaySummary ReplayCapture(TVcdReader& Reader, TDeviceModel& Model, const TReplayOptions& Options);
