#pragma once

#include "PortBackend.h"

#include <cstdint>

class TSession;

// Order 1 sends or reads the most significant bit first; any other value the
// least significant bit first. The engine never touches chip enable or reset.
void SPISend(TPortBackend& Port, uint16_t Value, uint8_t Bits, uint8_t Order);
uint16_t SPIRead(TPortBackend& Port, uint8_t Bits, uint8_t Order);
// As SPISend, with the D/C-BSYNC line inverted around the first bit only.
void SPISendSync(TPortBackend& Port, uint16_t Value, uint8_t Bits, uint8_t Order);
// Busy wait on the session's millisecond clock, optionally pumping its messages.
void Delay(TSession& Session, int32_t Milliseconds, bool ProcessMessages);
