#pragma once

#include <array>
#include <cstdint>
#include <string>

// A frame buffer of the 84 x 48 panel, laid out as its display RAM goes to the panel: 6 banks of 84
// column bytes, bit 0 the top row of the bank. A set bit is a lit pixel.
inline constexpr int LcdWidth = 84;
inline constexpr int LcdHeight = 48;
inline constexpr int LcdBufferSize = LcdWidth * LcdHeight / 8;
using TLcdBuffer = std::array<uint8_t, LcdBufferSize>;

// Modes: 0 clear, 1 set, anything else invert. Coordinates past the panel
// are clamped onto its last column or row; sums wrap modulo 256.
void LcdSetPixel(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode);
void LcdLine(TLcdBuffer& Buffer, uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t Mode);
void LcdRectangle(
    TLcdBuffer& Buffer, uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t OutlineMode, uint8_t FillMode);
// Glyphs draw only their set bits. Codes above 127 are blank.
void LcdDrawChar(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code);
void LcdDrawSmallChar(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code);
void LcdDrawText(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text);
void LcdDrawSmallText(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text);
