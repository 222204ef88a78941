#include "DecoderOutput.h"

#include <algorithm>
#include <cmath>

namespace {
// Attenuation of 0.5 dB per step as a factor.
double Gain(uint8_t Steps)
{
    return std::pow(10.0, -Steps / 40.0);
}
} // namespace

bool TDecoderOutput::Heard() const
{
    return std::any_of(Sinks.begin(), Sinks.end(), [](const TPcmSink* Sink) { return Sink->Takes(); });
}

void TDecoderOutput::Play(
    const int16_t* Samples, size_t Frames, unsigned Channels, uint16_t Volume, unsigned PlayedRate)
{
    const std::array<double, 2> Gains = {Gain(static_cast<uint8_t>(Volume >> 8)), Gain(static_cast<uint8_t>(Volume))};
    Scratch.resize(Frames * 2);
    Peaks = {0, 0};
    for (size_t F = 0; F < Frames; ++F) {
        for (unsigned C = 0; C < 2; ++C) {
            const int16_t In = Samples[F * Channels + (Channels == 1 ? 0 : C)];
            const int16_t Sample = Gains[C] == 1.0 ? In : static_cast<int16_t>(std::lround(In * Gains[C]));
            Scratch[F * 2 + C] = Sample;
            Peaks[C] = std::max(Peaks[C], std::abs(int(Sample)));
        }
    }
    for (TPcmSink* Sink : Sinks)
        Sink->Play(Scratch.data(), Frames, PlayedRate);
}
