#include "DisplayFrame.h"

#include "DisplayGlyphs.h"

#include <algorithm>
#include <cctype>

void DrawFrameText(
    TDisplayFrame& Frame, int X, int Y, const std::string& Latin1, uint32_t Colour, int Scale, bool Small)
{
    const int Columns = Small ? 4 : 6;
    const int Rows = Small ? 6 : 8;
    int Left = X, Top = Y;
    for (const char Character : Latin1) {
        const auto Code = static_cast<uint8_t>(Character);
        if (Code == '\n') {
            Left = X;
            Top += Rows * Scale;
            continue;
        }
        if (Left >= Frame.Width || Top >= Frame.Height) {
            Left += Columns * Scale;
            continue;
        }
        const auto Glyph6 = Glyph6x8(Code);
        const auto Glyph4 = Glyph4x6(Code);
        for (int C = 0; C < Columns; ++C) {
            const uint8_t Column = Small ? Glyph4[size_t(C)] : Glyph6[size_t(C)];
            for (int R = 0; R < Rows; ++R)
                if (Column & (1u << R))
                    for (int Dy = 0; Dy < Scale; ++Dy)
                        for (int Dx = 0; Dx < Scale; ++Dx)
                            Frame.Set(Left + C * Scale + Dx, Top + R * Scale + Dy, Colour);
        }
        Left += Columns * Scale;
    }
}

std::string UnescapedText(const std::string& Typed)
{
    std::string Text;
    for (size_t I = 0; I < Typed.size(); ++I) {
        const char Next = I + 1 < Typed.size() ? Typed[I + 1] : 0;
        if (Typed[I] == '\\' && (Next == 'n' || Next == '\\')) {
            Text += Next == 'n' ? '\n' : '\\';
            ++I;
        } else {
            Text += Typed[I];
        }
    }
    return Text;
}

int GreyOf(uint32_t Colour)
{
    const int R = int(Colour >> 16 & 0xFF), G = int(Colour >> 8 & 0xFF), B = int(Colour & 0xFF);
    return (R * 11 + G * 16 + B * 5) / 32;
}

std::optional<uint32_t> ColourNamed(const std::string& Text)
{
    static const struct {
        const char* Name;
        uint32_t Colour;
    } Named[] = {{"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x00FF00}, {"blue", 0x0000FF},
        {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF}, {"magenta", 0xFF00FF}};
    std::string Lower = Text;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    for (const auto& Known : Named)
        if (Lower == Known.Name)
            return Known.Colour;
    if (Lower.size() != 7 || Lower[0] != '#'
        || !std::all_of(Lower.begin() + 1, Lower.end(), [](unsigned char C) { return std::isxdigit(C) != 0; }))
        return std::nullopt;
    return uint32_t(std::stoul(Lower.substr(1), nullptr, 16));
}
