#pragma once

#include <cstdint>
#include <string>

class TSession;

// What the decoder page does with the chip, without the page.
enum class TCrystal { Mhz12_288, Mhz24_576 };

// Reset, a 100 ms pause for the chip to start, then CLOCKF for the crystal.
void Vs1001Initialise(TSession& Session, TCrystal Crystal);
// The sine test's start (1 kHz at 16 kHz) or end sequence, as stream bytes.
void Vs1001SineTest(TSession& Session, bool On);
// Attenuation in 0.5 dB steps per channel.
void Vs1001SetVolume(TSession& Session, uint8_t Left, uint8_t Right);
// DECODE_TIME as "m:ss", and AUDATA as the stream's rates and channels.
std::string ReadDecodeTime(TSession& Session);
std::string ReadStreamInfo(TSession& Session);
