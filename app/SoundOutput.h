#pragma once

#include "sound/PcmSink.h"

#include <QAudioDevice>

#include <memory>

class QAudioSink;
class QIODevice;

// Plays a model's sound on the default output, when the machine has one.
// The bench is paced to the wall clock, so sound arrives at the rate it is
// played; what the device cannot take at once is dropped, never queued.
class TSoundOutput final : public TPcmSink {
public:
    TSoundOutput();
    ~TSoundOutput() override;

    void Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate) override;

private:
    void Open(unsigned SampleRate);

    QAudioDevice Device;
    std::unique_ptr<QAudioSink> Sink;
    QIODevice* Stream = nullptr;
    unsigned Rate = 0;
};
