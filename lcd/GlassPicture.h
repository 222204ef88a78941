#pragma once

#include <QImage>

#include <functional>

// The panel as the eye sees it: the glass, its lit pixels enlarged Scale
// times inside a border, darker as Vop rises. Shown tells whether pixel
// (X, Y) is lit.
QImage GlassPicture(const std::function<bool(int X, int Y)>& Shown, int Vop, int Scale);
