#include "LcdPreview.h"

void LcdPreviewBlock(const TLcdBuffer& Buffer, QImage& Image, int Bank, int X)
{
    for (int Column = X; Column < X + 6; ++Column) {
        if (Column < 0 || Column >= LcdWidth)
            continue;
        const uint8_t Byte = Buffer[static_cast<size_t>(Bank * LcdWidth + Column)];
        for (int K = 0; K < 8; ++K)
            Image.setPixelColor(Column, 8 * Bank + K, (Byte >> K) & 1 ? Qt::black : Qt::white);
    }
}

void LcdPreviewRegion(const TLcdBuffer& Buffer, QImage& Image, uint8_t X, uint8_t Y)
{
    if (Y >= LcdHeight)
        return;
    const int Bank = Y / 8;
    LcdPreviewBlock(Buffer, Image, Bank, X);
    if (Y % 8 != 0 && Bank < 5)
        LcdPreviewBlock(Buffer, Image, Bank + 1, X);
}

void LcdPreviewBuffer(const TLcdBuffer& Buffer, QImage& Image)
{
    for (int Bank = 0; Bank < LcdHeight / 8; ++Bank)
        for (int X = 0; X < LcdWidth; X += 6)
            LcdPreviewBlock(Buffer, Image, Bank, X);
}
