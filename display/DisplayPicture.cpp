#include "DisplayPicture.h"

#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Error spread to the neighbours: (dx, dy, share) over a divisor.
struct TSpread {
    int Dx, Dy, Share;
};
const std::vector<TSpread> FloydSteinberg = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
const std::vector<TSpread> Atkinson = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};

constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

void Diffuse(std::vector<int>& Grey, int Width, int Height, const std::vector<TSpread>& Spread, int Divisor,
    TDisplayFrame& Frame)
{
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const int Old = Grey[size_t(Y) * size_t(Width) + size_t(X)];
            const int New = Old >= HalfGrey ? 255 : 0;
            Frame.Set(X, Y, New ? 0xFFFFFF : 0);
            const int Error = Old - New;
            for (const TSpread& S : Spread) {
                const int Nx = X + S.Dx, Ny = Y + S.Dy;
                if (Nx >= 0 && Nx < Width && Ny < Height)
                    Grey[size_t(Ny) * size_t(Width) + size_t(Nx)] += Error * S.Share / Divisor;
            }
        }
}

} // namespace

std::optional<TDither> DitherNamed(const std::string& Name)
{
    for (const TDitherName& Known : Dithers)
        if (Name == Known.Name)
            return Known.Dither;
    return std::nullopt;
}

TDisplayFrame PictureFrame(const QImage& Picture, int Width, int Height, bool OneBit, TDither Dither)
{
    const QSize Size = Picture.size();
    const QSize Fits
        = Size.width() > Width || Size.height() > Height ? Size.scaled(Width, Height, Qt::KeepAspectRatio) : Size;
    if (Fits.isEmpty())
        throw std::invalid_argument("a picture of " + std::to_string(Size.width()) + " x "
            + std::to_string(Size.height()) + " pixels becomes " + std::to_string(Fits.width()) + " x "
            + std::to_string(Fits.height()) + " on the " + std::to_string(Width) + " x " + std::to_string(Height)
            + " frame: nothing of it would show");
    // Scaled before it is converted, so a large picture is not copied whole.
    const QImage Fitted
        = (Fits == Size ? Picture : Picture.scaled(Fits, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
              .convertToFormat(QImage::Format_RGB32);
    QImage Canvas(Width, Height, QImage::Format_RGB32);
    Canvas.fill(Qt::black);
    {
        QPainter Paint(&Canvas);
        Paint.drawImage((Width - Fitted.width()) / 2, (Height - Fitted.height()) / 2, Fitted);
    }
    TDisplayFrame Frame(Width, Height);
    if (!OneBit) {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                Frame.Set(X, Y, Canvas.pixel(X, Y) & 0xFFFFFF);
        return Frame;
    }
    std::vector<int> Grey(size_t(Width) * size_t(Height));
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Grey[size_t(Y) * size_t(Width) + size_t(X)] = qGray(Canvas.pixel(X, Y));
    switch (Dither) {
    case TDither::FloydSteinberg:
        Diffuse(Grey, Width, Height, FloydSteinberg, 16, Frame);
        break;
    case TDither::Atkinson:
        Diffuse(Grey, Width, Height, Atkinson, 8, Frame);
        break;
    case TDither::Ordered:
    case TDither::Threshold:
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X) {
                const int Limit = Dither == TDither::Ordered ? Bayer4[Y % 4][X % 4] * 16 + 8 : HalfGrey;
                Frame.Set(X, Y, Grey[size_t(Y) * size_t(Width) + size_t(X)] >= Limit ? 0xFFFFFF : 0);
            }
        break;
    }
    return Frame;
}

QImage FrameImage(const TDisplayFrame& Frame)
{
    QImage Image(Frame.Width, Frame.Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X)
            Image.setPixel(X, Y, 0xFF000000u | Frame.At(X, Y));
    return Image;
}
