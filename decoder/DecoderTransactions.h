#pragma once

#include "chips/Vs1001Registers.h"

#include <cstdint>
#include <string>

class TSession;

// The VS1001's two serial interfaces as the program uses them. Register
// accesses frame themselves by inverting chip enable; stream bytes carry
// BSYNC on their first bit and leave chip enable alone.

// The 16-bit value goes as one 16-bit send, or as two bytes, high first;
// the wire sees the same bits either way.
enum class TWordForm { OneWord, TwoBytes };
void Vs1001WriteRegister(TSession& Session, uint8_t Register, uint16_t Value, TWordForm Form);
uint16_t Vs1001ReadRegister(TSession& Session, uint8_t Register);
void Vs1001StreamByte(TSession& Session, uint8_t Byte);

// A reset pulse as short as two port writes, then chip enable at rest (high).
void Vs1001Reset(TSession& Session);

// "m:ss" of a decode time in seconds.
std::string DecodeTimeText(uint16_t Seconds);
// Bit rate, sample rate and channel mode of an AUDATA value, each piece
// followed by a blank: "128Kbits/s 44100 Hz Stereo ".
std::string StreamInfoText(uint16_t AuData);

// Attenuation of a volume position (0.5 dB steps) as the label shows it:
// one decimal, at most three significant digits, no minus sign on zero.
std::string VolumeDecibels(int Position, char DecimalSeparator);
