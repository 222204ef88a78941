#pragma once

#include "MpegAudio.h"
#include "Player.h"

#include "chips/Vs10xxRegisters.h"

// The VS1003/VS1053b: bytes framed by XDCS. The VS1053b's end of a stream:
// 2052 endFillBytes (read from WRAM), SM_CANCEL, then 32 more at a time until
// the chip clears it (a software reset if 2048 did not); the VS1003's: 2048
// zero bytes, and a software reset after a stop.
TStreamWire Vs10xxWire(TSession& Session, TVs10xxChip Chip);

// Whether a stream starts as one the newer chips take: MPEG audio, or the
// header of an Ogg, WAV, FLAC, MIDI, WMA or MP4 file.
TMpegSearch FindVs10xxAudio(std::span<const uint8_t> Head, bool WholeStream);
