#pragma once

#include "chips/Vs10xxRegisters.h"

#include <cstdint>
#include <string>

class TSession;

// What the newer decoders' page and command line do with the chip.

// CLOCKF for the usual 12.288 MHz board with the multiplier each chip needs
// to decode every stream it takes: VS1003 3.0x + 1.5x, VS1053b 3.5x + 1.0x.
uint16_t Vs10xxClockF(TVs10xxChip Chip);
// Hardware reset, DREQ awaited, MODE with SM_SDINEW, CLOCKF, DREQ again.
// False when DREQ never rose: no chip, or one held in reset.
bool Vs10xxInitialise(TSession& Session, TVs10xxChip Chip);
// The version SCI_STATUS gives, 0..7 (3 a VS1003, 4 a VS1053).
unsigned Vs10xxVersion(TSession& Session);
// Initialises the chip and reads its version: empty when the chip named
// answered as itself, else why it did not.
std::string Vs10xxInitialiseAndCheck(TSession& Session, TVs10xxChip Chip);
void Vs10xxSetVolume(TSession& Session, uint8_t Left, uint8_t Right);
// An attenuation of half-decibel steps as the newer decoders' page and the
// command line say it, "-10.0 dB" (the VS1001 page keeps its own "db").
std::string VolumeText(uint8_t Steps);
// The sine test: SM_TESTS and the start sequence for 1 kHz (32 kHz, skip
// 4), or the end sequence and SM_TESTS off.
void Vs10xxSineTest(TSession& Session, bool On);
// The fix for boards that boot into real-time MIDI mode: GPIO0 and GPIO1
// driven low through WRAM, then a software reset.
void Vs10xxLeaveMidiMode(TSession& Session);
std::string Vs10xxReadDecodeTime(TSession& Session);
std::string Vs10xxReadStreamInfo(TSession& Session);
