#pragma once

#include "PcmSink.h"

#include "files/OutputFile.h"

#include <cstdint>
#include <string>

// Everything the bench plays, written to a 16-bit stereo WAV file. The file
// takes the sample rate of the first sound; later sound at another rate is
// converted to it. A regular file is put in place only by a successful Finish;
// a FIFO or other stream gets a header that leaves the length open, sent with
// the first sound.
class TWavFileSink final : public TPcmSink {
public:
    static constexpr unsigned DefaultRate = 44100;

    // What the RIFF size field can count.
    static constexpr uint64_t MostDataBytes = 0xFFFFFFFFull - 44;

    // Throws TFileError when Path cannot be written. Sound past MostBytes is
    // dropped whole, block by block.
    explicit TWavFileSink(const std::string& Path, TStopQuery Stop = {}, uint64_t MostBytes = MostDataBytes);

    void Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate) override;
    // Completes the header and puts the file in place; a TFileError, with the
    // target untouched, when any part could not be written.
    void Finish();
    // The sound outgrew what a WAV file can hold; the file keeps its beginning.
    bool IsFull() const { return Full; }
    bool Takes() const override { return !Full && Error.empty() && !(Stop && Stop()); }

private:
    void WriteHeader(uint32_t DataSize, bool Rewrite);
    void Write(const char* Bytes, size_t Count);

    TOutputFile File;
    TStopQuery Stop;
    uint64_t MostBytes;
    std::string Error;
    bool HeaderSent = false;
    bool Full = false;
    unsigned FileRate = 0;
    uint64_t DataBytes = 0;
    double Position = 0; // in the incoming sound, for rate conversion
};
