#pragma once

#include <array>
#include <cstdint>

// The two built-in fonts of the LCD, 128 glyphs each, one byte per column.
// Font6x8: 6 columns x 8 rows; glyph c is bytes 6c .. 6c+5.
extern const std::array<uint8_t, 768> Font6x8;
// Font4x6: 4 columns x 6 rows (bits 0..5); glyph c is bytes 4c .. 4c+3.
extern const std::array<uint8_t, 512> Font4x6;
