#pragma once

#include <cstdint>

// Order 1 sends or reads the most significant bit first; any other value the
// least significant bit first. The engine never touches chip enable or reset.
void SPISend(uint16_t Value, uint8_t Bits, uint8_t Order);
uint16_t SPIRead(uint8_t Bits, uint8_t Order);
// As SPISend, with the D/C-BSYNC line inverted around the first bit only.
void SPISendSync(uint16_t Value, uint8_t Bits, uint8_t Order);
// Busy wait on the millisecond clock, optionally pumping window messages.
void Delay(int32_t Milliseconds, bool ProcessMessages);
