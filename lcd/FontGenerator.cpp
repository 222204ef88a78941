/*
 * Looks up single glyph columns in a packed font and prints a whole custom font as assembler text,
 * using the same lookup for each byte.
 */
#include "FontGenerator.h"

#include <cstdio>

uint8_t FontColumn(const uint8_t* Font, size_t Size, int Code, int Width, int Column)
{
    if (Code < 0 || Code > 127)
        return 0;
    // At width 6, column 2 of code 65 is byte 65 * 6 + 2 = 392.
    const size_t Index = static_cast<size_t>(Code * Width + Column);
    return Index < Size ? Font[Index] : 0;
}

std::string FontExportText(const TCustomFont& Font, int Width)
{
    std::string Text;
    for (int Code = 0; Code < 128; ++Code) {
        Text += ".db   ";
        for (int Column = 0; Column < Width; ++Column) {
            char Item[5];
            std::snprintf(Item, sizeof Item, "0x%02X", FontColumn(Font.data(), Font.size(), Code, Width, Column));
            Text += Item;
            if (Column + 1 < Width)
                Text += ", ";
        }
        Text += "   ; ";
        // Codes below 32 are control characters; a line feed, for one, would break the line.
        if (Code >= 32)
            Text += static_cast<char>(Code);
        Text += "\r\n";
    }
    return Text;
}
