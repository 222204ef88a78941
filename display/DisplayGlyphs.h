#pragma once

#include <array>
#include <cstdint>

// The displays' glyphs for Latin-1 codes: the LCD's fonts for the first 128,
// and the Latin-1 letters beside them, each its base letter with the accent
// over it (capitals a row shorter to make room) or a glyph of its own (Æ, Ø,
// ß, ...). One byte per column, bit 0 the top row; 6 columns of 8 rows, or 4
// of 6 (Small), where the font's capitals stand for every letter.
std::array<uint8_t, 6> Glyph6x8(uint8_t Code);
std::array<uint8_t, 4> Glyph4x6(uint8_t Code);
