/*
 * Renders a display's contents as an enlarged picture with a border. One overload asks for lit or
 * unlit pixels and blends ink over the glass by Vop; the other takes a colour per pixel and needs
 * no contrast.
 */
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
    // Vop 45 gives (45 - 20) / 50 = 0.5, and so an alpha of 0.575 below. Values outside 20..70 are
    // held at the ends, which keeps the alpha within 0.15..1.
    const double Contrast = std::clamp((Vop - FaintVop) / double(DarkVop - FaintVop), 0.0, 1.0);
    QColor Pixel = Ink;
    Pixel.setAlphaF(0.15 + 0.85 * Contrast);
    for (int Y = 0; Y < LcdHeight; ++Y)
        for (int X = 0; X < LcdWidth; ++X)
            if (Shown(X, Y))
                Paint.fillRect(Border + X * Scale, Border + Y * Scale, Scale, Scale, Pixel);
    return Picture;
}

QImage GlassPicture(int Width, int Height, const std::function<uint32_t(int X, int Y)>& Colour, int Scale)
{
    // Drawn first at one image pixel per display pixel, so Colour is called once for each;
    // drawImage then does the enlarging.
    QImage Pixels(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(Pixels.scanLine(Y));
        for (int X = 0; X < Width; ++X)
            Row[X] = 0xFF000000u | Colour(X, Y);
    }
    QImage Picture(Width * Scale + 2 * Border, Height * Scale + 2 * Border, QImage::Format_RGB32);
    Picture.fill(QColor(0x1A, 0x1C, 0x20));
    QPainter Paint(&Picture);
    Paint.drawImage(QRect(Border, Border, Width * Scale, Height * Scale), Pixels);
    return Picture;
}
