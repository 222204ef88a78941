#pragma once

#include "lcd/NokiaGraphicFunctions.h"

#include <QImage>

#include <cstdint>

// Paints a frame buffer onto an 84 x 48 image, one image pixel per panel pixel:
// black where a bit is set, white where it is clear.
void LcdPreviewBuffer(const TLcdBuffer& Buffer, QImage& Image);
// The part a Font6x8 glyph at (X, Y) covers: its bank and, when Y is not on
// a bank boundary, the bank below.
void LcdPreviewRegion(const TLcdBuffer& Buffer, QImage& Image, uint8_t X, uint8_t Y);
// Columns X .. X+5 of one bank.
void LcdPreviewBlock(const TLcdBuffer& Buffer, QImage& Image, int Bank, int X);
