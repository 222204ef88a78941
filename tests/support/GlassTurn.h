#pragma once

#include <utility>

// Where frame pixel (X, Y) shows on a W x H glass for a rotation turned
// clockwise (0..3, as Adafruit GFX numbers them).
inline std::pair<int, int> OnGlass(int W, int H, int Rotation, int X, int Y)
{
    switch (Rotation) {
    case 1:
        return {W - 1 - Y, X};
    case 2:
        return {W - 1 - X, H - 1 - Y};
    case 3:
        return {Y, H - 1 - X};
    default:
        return {X, Y};
    }
}
