#pragma once

#include <cstddef>
#include <cstdint>

// Where a model's sound goes: interleaved 16-bit stereo frames at a sample rate.
class TPcmSink {
public:
    virtual ~TPcmSink() = default;
    virtual void Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate) = 0;
    // Whether it takes sound now: a full file, or one whose run was asked to
    // stop, takes no more, and sound no sink takes need not be made.
    virtual bool Takes() const { return true; }
};
