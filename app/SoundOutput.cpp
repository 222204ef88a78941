/*
 * Plays 16-bit stereo on the default audio device. Play calls Open whenever the sample rate
 * changes, then writes only what the sink has room for.
 */
#include "SoundOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace {
// Two channels of two bytes each.
constexpr int BytesPerFrame = 4;
constexpr int BufferMs = 200;
} // namespace

TSoundOutput::TSoundOutput()
    : Device(QMediaDevices::defaultAudioOutput())
{
}

TSoundOutput::~TSoundOutput() = default;

void TSoundOutput::Open(unsigned SampleRate)
{
    Sink.reset();
    Stream = nullptr;
    // Kept even if the format is refused, so Play does not retry at the same rate.
    Rate = SampleRate;
    QAudioFormat Format;
    Format.setSampleRate(static_cast<int>(SampleRate));
    Format.setChannelCount(2);
    Format.setSampleFormat(QAudioFormat::Int16);
    if (!Device.isFormatSupported(Format))
        return;
    Sink = std::make_unique<QAudioSink>(Device, Format);
    // At 44100 Hz this is 35280 bytes.
    Sink->setBufferSize(static_cast<qsizetype>(SampleRate) * BytesPerFrame * BufferMs / 1000);
    Stream = Sink->start();
}

void TSoundOutput::Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate)
{
    if (Device.isNull())
        return;
    if (SampleRate != Rate)
        Open(SampleRate);
    if (!Stream)
        return;
    const qint64 Bytes = std::min<qint64>(static_cast<qint64>(Frames) * BytesPerFrame, Sink->bytesFree());
    // Cut to whole frames, so the channels cannot slip.
    if (Bytes > 0)
        Stream->write(reinterpret_cast<const char*>(Stereo), Bytes - Bytes % BytesPerFrame);
}
