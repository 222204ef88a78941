#pragma once

#include "chips/Vs10xxRegisters.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TSession;

// The VS1003/VS1053b's interfaces as the program uses them in the new mode:
// SCI framed by CE (xCS) as on the VS1001, stream bytes framed by DC low
// (XDCS). At rest CE and DC are high.
void Vs10xxWriteRegister(TSession& Session, uint8_t Register, uint16_t Value);
uint16_t Vs10xxReadRegister(TSession& Session, uint8_t Register);
void Vs10xxSendData(TSession& Session, const uint8_t* Bytes, size_t Count);
void Vs10xxWriteWram(TSession& Session, uint16_t Address, uint16_t Value);
uint16_t Vs10xxReadWram(TSession& Session, uint16_t Address);

// RES low, then RES, CE and DC high: a hardware reset with both selects at rest.
void Vs10xxReset(TSession& Session);
// XDCS (DC) at rest too, then DREQ awaited as after a reset: the state
// the chip's transactions start from, on lines another chip's rest left.
bool Vs10xxLinesAtRest(TSession& Session);
// Waits for DREQ high, at most TimeoutMs on the session's clock.
bool Vs10xxWaitForDataRequest(TSession& Session, uint32_t TimeoutMs);
// The longest start-up (22000 XTALI cycles at 12 MHz) with room to spare.
inline constexpr uint32_t Vs10xxStartUpMs = 50;
// SM_RESET in the new mode, then DREQ awaited; false when it never rose.
bool Vs10xxSoftwareReset(TSession& Session, uint32_t TimeoutMs = Vs10xxStartUpMs);

// The stream as AUDATA, HDAT0 and HDAT1 tell it, each piece followed by a
// blank: "MP3 128Kbits/s 44100 Hz Stereo ".
std::string Vs10xxStreamInfoText(uint16_t AuData, uint16_t Hdat0, uint16_t Hdat1);
