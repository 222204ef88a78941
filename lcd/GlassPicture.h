#pragma once

#include <QImage>

#include <cstdint>
#include <functional>

// The panel as the eye sees it: the glass, its lit pixels enlarged Scale
// times inside a border, darker as Vop rises. Shown tells whether pixel
// (X, Y) is lit.
QImage GlassPicture(const std::function<bool(int X, int Y)>& Shown, int Vop, int Scale);
// A display that lights its own pixels (an OLED, a TFT): Width x Height
// colours (0xRRGGBB) enlarged Scale times inside a dark bezel.
QImage GlassPicture(int Width, int Height, const std::function<uint32_t(int X, int Y)>& Colour, int Scale);
