#include "GlassPicture.h"

#include "NokiaGraphicFunctions.h"

#include <QPainter>

#include <algorithm>

namespace {
const QColor Glass(0x9D, 0xB0, 0x8A);
const QColor Ink(0x18, 0x22, 0x16);
constexpr int Border = 4;
// Vop where the panel starts to show pixels, and where they are fully dark.
constexpr int FaintVop = 20;
constexpr int DarkVop = 70;
} // namespace

QImage GlassPicture(const std::function<bool(int X, int Y)>& Shown, int Vop, int Scale)
{
    QImage Picture(LcdWidth * Scale + 2 * Border, LcdHeight * Scale + 2 * Border, QImage::Format_RGB32);
    Picture.fill(Glass);
    QPainter Paint(&Picture);
    const double Contrast = std::clamp((Vop - FaintVop) / double(DarkVop - FaintVop), 0.0, 1.0);
    QColor Pixel = Ink;
    Pixel.setAlphaF(0.15 + 0.85 * Contrast);
    for (int Y = 0; Y < LcdHeight; ++Y)
        for (int X = 0; X < LcdWidth; ++X)
            if (Shown(X, Y))
                Paint.fillRect(Border + X * Scale, Border + Y * Scale, Scale, Scale, Pixel);
    return Picture;
}
