#pragma once

#include "display/DisplayDriver.h"

#include <cstdint>
#include <string>
#include <vector>

// A drawing on one of the bench's displays recorded as a VCD: the set-up
// (reset, registers) and two frames of a pattern, the trace begun before
// the set-up or, Midway, after it, as an analyser triggered late catches it.
// What the live chip then held: its RAM and the glass it showed.
struct TDisplayCapture {
    std::vector<uint8_t> Ram;
    std::vector<uint32_t> Glass; // the panel's pixels, row by row
};
TDisplayCapture RecordDisplayDrawing(const std::string& Path, const TDisplaySetup& Setup, bool Midway);

class TDisplayModel;
std::vector<uint32_t> GlassOf(const TDisplayModel& Model);
