#pragma once

#include "DisplayFrame.h"

#include <QImage>

#include <array>
#include <optional>
#include <string>

// Pictures made into frames: scaled down to fit when larger (never up),
// centred on black. The OLEDs' frames are one bit deep, reached by a
// threshold at half grey (HalfGrey) or by dithering; the TFTs' keep their colours
// (the pixel format cuts them as they are sent).
enum class TDither { Threshold, FloydSteinberg, Atkinson, Ordered };

struct TDitherName {
    TDither Dither;
    const char* Name;
};
inline constexpr std::array<TDitherName, 4> Dithers = {{
    {TDither::Threshold, "threshold"},
    {TDither::FloydSteinberg, "floyd-steinberg"},
    {TDither::Atkinson, "atkinson"},
    {TDither::Ordered, "ordered"},
}};
std::optional<TDither> DitherNamed(const std::string& Name);

// A picture that would become no pixel at all (30000 x 1 on 128 x 64) is
// refused (std::invalid_argument, saying the sizes).
TDisplayFrame PictureFrame(const QImage& Picture, int Width, int Height, bool OneBit, TDither Dither);
// The frame as a picture, pixel for pixel.
QImage FrameImage(const TDisplayFrame& Frame);
