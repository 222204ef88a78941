#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class TSession;

// IMA ADPCM recording on the VS1053b: AICTRL0..3 set (the rate, unity gain,
// the left channel alone), SM_ADPCM with a software reset, then blocks of
// 128 words read out of HDAT0 whenever HDAT1 says one is there, until the
// length is reached or Stop asks; a software reset ends it.
struct TRecorded {
    std::vector<uint8_t> Blocks; // whole 256-byte blocks, as a WAV's data
    bool Stopped = false;
    bool TimedOut = false; // the chip gave no block within a second
};
TRecorded Vs10xxRecord(TSession& Session, unsigned SampleRate, double Seconds, const std::function<bool()>& Stop,
    const std::function<void(size_t Blocks)>& Progress = {});

// A WAV file (format 0x11, mono) of recorded blocks.
std::vector<uint8_t> ImaWavFile(const std::vector<uint8_t>& Blocks, unsigned SampleRate);
