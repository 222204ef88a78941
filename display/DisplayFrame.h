#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A picture for a display as the program draws it: Width x Height colours
// (0xRRGGBB), upright as the panel shows them. On the OLEDs a pixel is lit
// where it is not black.
struct TDisplayFrame {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    TDisplayFrame() = default;
    TDisplayFrame(int Width, int Height, uint32_t Colour = 0)
        : Width(Width)
        , Height(Height)
        , Pixels(size_t(Width) * size_t(Height), Colour)
    {
    }
    uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
    void Set(int X, int Y, uint32_t Colour)
    {
        if (X >= 0 && Y >= 0 && X < Width && Y < Height)
            Pixels[size_t(Y) * size_t(Width) + size_t(X)] = Colour;
    }
    bool operator==(const TDisplayFrame&) const = default;
};

// Latin-1 text in our 6x8 font (or 4x6, Small), each dot Scale x Scale,
// drawn from (X, Y); only the glyphs' set dots are drawn, in Colour. A line
// feed starts a new line at X, one glyph's height down (as Adafruit GFX's
// print does); text past the frame's edge is cut.
void DrawFrameText(
    TDisplayFrame& Frame, int X, int Y, const std::string& Latin1, uint32_t Colour, int Scale = 1, bool Small = false);

// Text as typed where no line feed can be (a one-line edit, a shell's
// quotes): "\n" a line feed, "\\" a backslash; other backslashes stay.
std::string UnescapedText(const std::string& Typed);

// A colour's grey as Qt takes it ((11 R + 16 G + 5 B) / 32), and how a
// one-bit panel shows it: lit from half grey up, as a picture's threshold.
int GreyOf(uint32_t Colour);
inline constexpr int HalfGrey = 128;
inline uint32_t OneBitColour(uint32_t Colour)
{
    return GreyOf(Colour) >= HalfGrey ? 0xFFFFFF : 0;
}

// A colour as people write it: black, white, red, green, blue, yellow, cyan,
// magenta (any case), or #RRGGBB.
std::optional<uint32_t> ColourNamed(const std::string& Text);
