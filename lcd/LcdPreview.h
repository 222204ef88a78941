#pragma once

#include <QImage>

#include <cstdint>

// Paints LcdBuffer onto an 84 x 48 image, one image pixel per panel pixel:
// black where a bit is set, white where it is clear.
void LcdPreviewBuffer(QImage& Image);
// The part a Font6x8 glyph at (X, Y) covers: its bank and, when Y is not on
// a bank boundary, the bank below.
void LcdPreviewRegion(QImage& Image, uint8_t X, uint8_t Y);
// Columns X .. X+5 of one bank.
void LcdPreviewBlock(QImage& Image, int Bank, int X);
