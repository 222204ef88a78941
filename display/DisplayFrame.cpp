#include "DisplayFrame.h"

#include "lcd/Character.h"

#include <algorithm>
#include <cctype>

void DrawFrameText(
    TDisplayFrame& Frame, int X, int Y, const std::string& Latin1, uint32_t Colour, int Scale, bool Small)
{
    const int Columns = Small ? 4 : 6;
    const int Rows = Small ? 6 : 8;
    for (size_t I = 0; I < Latin1.size(); ++I) {
        const auto Code = static_cast<uint8_t>(Latin1[I]);
        // The fonts hold the first 128 codes; the rest draw blank, as on the LCD.
        if (Code >= 128)
            continue;
        const int Left = X + int(I) * Columns * Scale;
        if (Left >= Frame.Width)
            break;
        for (int C = 0; C < Columns; ++C) {
            const uint8_t Column
                = Small ? Font4x6[size_t(Code) * 4 + size_t(C)] : Font6x8[size_t(Code) * 6 + size_t(C)];
            for (int R = 0; R < Rows; ++R)
                if (Column & (1u << R))
                    for (int Dy = 0; Dy < Scale; ++Dy)
                        for (int Dx = 0; Dx < Scale; ++Dx)
                            Frame.Set(Left + C * Scale + Dx, Y + R * Scale + Dy, Colour);
        }
    }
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
