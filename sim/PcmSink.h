#pragma once

#include <cstddef>
#include <cstdint>

// Where a model's sound goes: interleaved 16-bit stereo frames at a sample rate.
class TPcmSink {
public:
    virtual ~TPcmSink() = default;
    virtual void Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate) = 0;
};
