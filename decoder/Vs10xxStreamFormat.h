#pragma once

#include "MpegAudio.h"

#include "chips/Vs10xxRegisters.h"

#include <span>
#include <string>

// What a stream's first bytes say it is, as the VS1003 and VS1053b tell it,
// and whether the chip decodes it. A format the chip may take but whose
// bytes do not say enough (a RIFF whose format chunk comes later, FLAC on a
// VS1053b that may hold VLSI's patch) is taken: the chip decides.
struct TVs10xxStreamCheck {
    TMpegSearch Search;
    // For Absent: what the stream is and that the chip does not decode it
    // ("an Ogg Vorbis stream, which the VS1003 does not decode"), or that it
    // ends before its header does; empty when nothing known starts the stream.
    std::string Refused;
};
TVs10xxStreamCheck CheckVs10xxStream(TVs10xxChip Chip, std::span<const uint8_t> Head, bool WholeStream);

// What the streams the chip takes start with, for a refusal: "an MPEG
// frame or a WAV, MIDI or WMA header".
std::string Vs10xxStreamStarts(TVs10xxChip Chip);

// The probe's search for that chip; a refusal is kept in Refused.
TAudioSearch Vs10xxAudioSearch(TVs10xxChip Chip, std::string& Refused);
