#pragma once

#include "sound/PcmSink.h"

#include <array>
#include <cstdint>
#include <vector>

// A decoder chip's DAC: its volume register's attenuation (0.5 dB steps,
// left in the high byte) on each channel, mono played on both, the result
// given to every sink attached.
class TDecoderOutput {
public:
    // Sinks are borrowed; each gets everything played from then on.
    void AttachSink(TPcmSink* Sink) { Sinks.push_back(Sink); }
    void DetachSink(TPcmSink* Sink) { std::erase(Sinks, Sink); }
    // Whether any sink takes sound now.
    bool Heard() const;

    void Play(const int16_t* Samples, size_t Frames, unsigned Channels, uint16_t Volume, unsigned PlayedRate);
    // Peak level of the last sound played per channel, 0..32767.
    std::array<int, 2> PeakLevels() const { return Peaks; }
    void ClearPeaks() { Peaks = {0, 0}; }

private:
    std::vector<TPcmSink*> Sinks;
    std::array<int, 2> Peaks{};
    std::vector<int16_t> Scratch;
};
