#include "DisplayFrame.h"

#include "lcd/Character.h"

void DrawFrameText(TDisplayFrame& Frame, int X, int Y, const std::string& Latin1, uint32_t Colour, int Scale, bool Small)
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
            const uint8_t Column = Small ? Font4x6[size_t(Code) * 4 + size_t(C)] : Font6x8[size_t(Code) * 6 + size_t(C)];
            for (int R = 0; R < Rows; ++R)
                if (Column & (1u << R))
                    for (int Dy = 0; Dy < Scale; ++Dy)
                        for (int Dx = 0; Dx < Scale; ++Dx)
                            Frame.Set(Left + C * Scale + Dx, Y + R * Scale + Dy, Colour);
        }
    }
}
