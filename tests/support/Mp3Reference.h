#pragma once

#include "sound/PcmSink.h"

#include <cstdint>
#include <string>
#include <vector>

// What libmpg123 makes of a whole file on its own, with the settings the
// decoder model uses, as 16-bit stereo (mono doubled onto both channels).
struct TReferenceDecoding {
    std::vector<int16_t> Stereo;
    unsigned SampleRate = 0;
};
TReferenceDecoding DecodeMp3File(const std::string& Path);
// The same of libvorbisfile with an Ogg Vorbis file.
TReferenceDecoding DecodeOggFile(const std::string& Path);

std::vector<uint8_t> ReadWholeFile(const std::string& Path);

// Keeps everything a model plays.
class TPcmRecorder final : public TPcmSink {
public:
    void Play(const int16_t* Stereo, size_t Frames, unsigned Rate) override
    {
        Samples.insert(Samples.end(), Stereo, Stereo + Frames * 2);
        SampleRate = Rate;
    }
    std::vector<int16_t> Samples;
    unsigned SampleRate = 0;
};
