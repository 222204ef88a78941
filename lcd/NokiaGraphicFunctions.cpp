/*
 * Draws pixels, lines, rectangles and text into a frame buffer in memory; nothing here reaches the
 * panel. All drawing ends in LcdSetPixel, which applies the mode and holds coordinates on the
 * panel, so the other functions do no bounds checks on the buffer. Rectangles are built from
 * lines, and text from glyphs looked up in the two fonts.
 */
#include "NokiaGraphicFunctions.h"

#include "Character.h"

#include <cstdlib>

void LcdSetPixel(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode)
{
    if (X > LcdWidth - 1)
        X = LcdWidth - 1;
    if (Y > LcdHeight - 1)
        Y = LcdHeight - 1;
    // The bottom right pixel (83, 47) is bit 7 of byte 5 * 84 + 83 = 503, the last one.
    uint8_t& Byte = Buffer[(Y / 8) * LcdWidth + X];
    const auto Mask = static_cast<uint8_t>(1u << (Y % 8));
    if (Mode == 1)
        Byte |= Mask;
    else if (Mode == 0)
        Byte &= static_cast<uint8_t>(~Mask);
    else
        Byte ^= Mask;
}

// An integer stepper with doubled error terms; ties step the minor coordinate.
void LcdLine(TLcdBuffer& Buffer, uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t Mode)
{
    int Dy = Y2 - Y1;
    int Sy = 1;
    if (Dy < 0) {
        Sy = -1;
        Dy = -Dy;
    }
    int Dx = X2 - X1;
    int Sx = 1;
    if (Dx < 0) {
        Sx = -1;
        Dx = -Dx;
    }
    int X = X1;
    int Y = Y1;
    // The start is drawn here and the loops step before they draw, so each point is visited once,
    // which matters when inverting. A line of zero length is this single pixel.
    LcdSetPixel(Buffer, static_cast<uint8_t>(X), static_cast<uint8_t>(Y), Mode);
    if (2 * Dx > 2 * Dy) {
        // From (0, 0) to (4, 2) the error starts at 2 * 2 - 4 = 0, and the pixels are (0,0),
        // (1,1), (2,1), (3,2) and (4,2).
        int Err = 2 * Dy - Dx;
        while (X != X2) {
            if (Err >= 0) {
                Y += Sy;
                Err -= 2 * Dx;
            }
            X += Sx;
            Err += 2 * Dy;
            LcdSetPixel(Buffer, static_cast<uint8_t>(X), static_cast<uint8_t>(Y), Mode);
        }
    } else {
        // Steep lines and exact diagonals step along Y, with the roles of Dx and Dy exchanged.
        int Err = 2 * Dx - Dy;
        while (Y != Y2) {
            if (Err >= 0) {
                X += Sx;
                Err -= 2 * Dy;
            }
            Y += Sy;
            Err += 2 * Dx;
            LcdSetPixel(Buffer, static_cast<uint8_t>(X), static_cast<uint8_t>(Y), Mode);
        }
    }
}

void LcdRectangle(
    TLcdBuffer& Buffer, uint8_t X1, uint8_t Y1, uint8_t X2, uint8_t Y2, uint8_t OutlineMode, uint8_t FillMode)
{
    // Neighbouring lines share their corner pixel, so an inverting outline flips a corner twice
    // and leaves it as it was.
    LcdLine(Buffer, X1, Y1, X2, Y1, OutlineMode);
    LcdLine(Buffer, X2, Y1, X2, Y2, OutlineMode);
    LcdLine(Buffer, X1, Y1, X1, Y2, OutlineMode);
    LcdLine(Buffer, X1, Y2, X2, Y2, OutlineMode);
    // Rows strictly between the edges: Y from 0 to 9 gives 8 rows, 1 to 8. At a height of one or
    // two rows the count is not positive and nothing is filled. Rows count up from Y1, so the fill
    // expects Y1 to be the top edge.
    const int Rows = std::abs(Y2 - Y1) - 1;
    for (int I = 0; I < Rows; ++I) {
        const auto Row = static_cast<uint8_t>(Y1 + 1 + I);
        LcdLine(Buffer, static_cast<uint8_t>(X1 + 1), Row, static_cast<uint8_t>(X2 - 1), Row, FillMode);
    }
}

namespace {

template <size_t N>
void DrawGlyph(TLcdBuffer& Buffer, const std::array<uint8_t, N>& Font, int Columns, int Rows, uint8_t X, uint8_t Y,
    uint8_t Mode, uint8_t Code)
{
    // Both fonts hold 128 glyphs (768 / 6 and 512 / 4), so this stops higher codes before they
    // index past the array.
    if (Code >= N / Columns)
        return;
    for (int C = 0; C < Columns; ++C) {
        const uint8_t Column = Font[Code * Columns + C];
        for (int K = 0; K < Rows; ++K)
            if (Column & (1u << K))
                LcdSetPixel(Buffer, static_cast<uint8_t>(X + C), static_cast<uint8_t>(Y + K), Mode);
    }
}

} // namespace

void LcdDrawChar(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code)
{
    DrawGlyph(Buffer, Font6x8, 6, 8, X, Y, Mode, Code);
}

void LcdDrawSmallChar(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, uint8_t Code)
{
    DrawGlyph(Buffer, Font4x6, 4, 6, X, Y, Mode, Code);
}

void LcdDrawText(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text)
{
    // The cast wraps the column modulo 256: from X = 0, the character at index 43 starts at 258 -
    // 256 = 2. Converting the character to unsigned makes bytes above 127 blank glyphs.
    for (size_t I = 0; I < Text.size(); ++I)
        LcdDrawChar(Buffer, static_cast<uint8_t>(X + 6 * I), Y, Mode, static_cast<uint8_t>(Text[I]));
}

void LcdDrawSmallText(TLcdBuffer& Buffer, uint8_t X, uint8_t Y, uint8_t Mode, const std::string& Text)
{
    for (size_t I = 0; I < Text.size(); ++I)
        LcdDrawSmallChar(Buffer, static_cast<uint8_t>(X + 4 * I), Y, Mode, static_cast<uint8_t>(Text[I]));
}
