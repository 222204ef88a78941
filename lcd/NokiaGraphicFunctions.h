#pragma once

#include <array>
#include <cstdint>
#include <string>

// The 84 x 48 panel's display RAM as it goes to the panel: 6 banks of 84
// column bytes, bit 0 the top row of the bank. A set bit is a lit pixel.
inline constexpr int LcdWidth = 84;
inline constexpr int LcdHeight = 48;
inline constexpr int LcdBufferSize = LcdWidth * LcdHeight / 8;
extern std::array<uint8_t, LcdBufferSize> LcdBuffer;

// Modes: 0 clear, 1 set, anything else invert. Coordinates past the panel
// are clamped onto its last column or row; sums wrap modulo 256.
void LcdSetPixel(uint8_t X, uint8_t Y, uint8_t Mode);
void LcdLine(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t Mode);
void LcdRectangle(uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t OutlineMode, uint8_t FillMode);
// Glyphs draw only their set bits. Codes above 127 are blank.
void LcdDrawChar(uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code);
void LcdDrawSmallChar(uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code);
void LcdDrawText(uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text);
void LcdDrawSmallText(uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text);
