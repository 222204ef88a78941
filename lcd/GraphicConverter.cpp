/*
 * Packs an 84 x 48 picture into display-RAM bytes and prints such bytes as assembler text. Both
 * work in bank order, so the text lists the bytes as the panel takes them.
 */
#include "GraphicConverter.h"

#include "NokiaGraphicFunctions.h"

#include <cstdio>

std::array<uint8_t, 504> ScreenBytes(const std::function<bool(int X, int Y)>& IsOn)
{
    std::array<uint8_t, 504> Bytes{};
    for (int Bank = 0; Bank < LcdHeight / 8; ++Bank)
        for (int X = 0; X < LcdWidth; ++X) {
            uint8_t Byte = 0;
            for (int K = 0; K < 8; ++K)
                if (IsOn(X, 8 * Bank + K))
                    Byte |= static_cast<uint8_t>(1u << K);
            // Pixel (10, 19) is bit 3 of byte 2 * 84 + 10 = 178.
            Bytes[static_cast<size_t>(Bank * LcdWidth + X)] = Byte;
        }
    return Bytes;
}

std::string DbExportText(const std::array<uint8_t, 504>& Bytes)
{
    std::string Text;
    Text.reserve(63 * 56);
    int OnLine = 0;
    for (const uint8_t Byte : Bytes) {
        char Item[5];
        std::snprintf(Item, sizeof Item, "0x%02X", Byte);
        if (OnLine == 0)
            Text += ".db   ";
        Text += Item;
        // The eighth item ends the line without a comma. As 504 is 63 * 8, the last line is
        // complete as well.
        if (OnLine == 7) {
            Text += "\r\n";
            OnLine = 0;
        } else {
            Text += ", ";
            ++OnLine;
        }
    }
    return Text;
}
