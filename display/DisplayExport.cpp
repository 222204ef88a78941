#include "DisplayExport.h"

#include <cstdio>

namespace {

bool Lit(const TDisplayFrame& Frame, int X, int Y)
{
    return (Frame.At(X, Y) & 0xFFFFFF) != 0;
}

uint16_t Rgb565(uint32_t Colour)
{
    return uint16_t((Colour >> 19 & 31u) << 11 | (Colour >> 10 & 63u) << 5 | (Colour >> 3 & 31u));
}

const char* LayoutText(TFrameLayout Layout)
{
    switch (Layout) {
    case TFrameLayout::Pages:
        return "pages of 8 rows, a byte per column, bit 0 the top row (the SSD1306's RAM order)";
    case TFrameLayout::RowsMsbFirst:
        return "rows of bits, the leftmost pixel in bit 7, each row padded to a byte";
    case TFrameLayout::RowsLsbFirst:
        return "rows of bits, the leftmost pixel in bit 0, each row padded to a byte (XBM)";
    case TFrameLayout::Rgb565Words:
        return "RGB565 words, row by row";
    case TFrameLayout::Rgb565Bytes:
        return "RGB565 bytes in wire order (high byte first), row by row";
    case TFrameLayout::Rgb666Bytes:
        break;
    }
    return "RGB666 bytes in wire order (red, green, blue in the top six bits), row by row";
}

} // namespace

std::optional<TFrameLayout> FrameLayoutNamed(const std::string& Name)
{
    for (const TFrameLayoutName& Known : FrameLayouts)
        if (Name == Known.Name)
            return Known.Layout;
    return std::nullopt;
}

const char* FrameLayoutName(TFrameLayout Layout)
{
    for (const TFrameLayoutName& Known : FrameLayouts)
        if (Known.Layout == Layout)
            return Known.Name;
    return "";
}

std::vector<uint8_t> FrameBytes(const TDisplayFrame& Frame, TFrameLayout Layout)
{
    std::vector<uint8_t> Bytes;
    const int W = Frame.Width, H = Frame.Height;
    switch (Layout) {
    case TFrameLayout::Pages:
        for (int Page = 0; Page < (H + 7) / 8; ++Page)
            for (int X = 0; X < W; ++X) {
                uint8_t Byte = 0;
                for (int Bit = 0; Bit < 8 && Page * 8 + Bit < H; ++Bit)
                    Byte |= Lit(Frame, X, Page * 8 + Bit) ? uint8_t(1u << Bit) : 0;
                Bytes.push_back(Byte);
            }
        break;
    case TFrameLayout::RowsMsbFirst:
    case TFrameLayout::RowsLsbFirst:
        for (int Y = 0; Y < H; ++Y)
            for (int X0 = 0; X0 < W; X0 += 8) {
                uint8_t Byte = 0;
                for (int Bit = 0; Bit < 8 && X0 + Bit < W; ++Bit)
                    if (Lit(Frame, X0 + Bit, Y))
                        Byte |= uint8_t(Layout == TFrameLayout::RowsMsbFirst ? 0x80u >> Bit : 1u << Bit);
                Bytes.push_back(Byte);
            }
        break;
    case TFrameLayout::Rgb565Words:
    case TFrameLayout::Rgb565Bytes:
        Bytes.reserve(Frame.Pixels.size() * 2);
        for (uint32_t Colour : Frame.Pixels) {
            const uint16_t Word = Rgb565(Colour);
            if (Layout == TFrameLayout::Rgb565Words)
                Bytes.insert(Bytes.end(), {uint8_t(Word), uint8_t(Word >> 8)});
            else
                Bytes.insert(Bytes.end(), {uint8_t(Word >> 8), uint8_t(Word)});
        }
        break;
    case TFrameLayout::Rgb666Bytes:
        Bytes.reserve(Frame.Pixels.size() * 3);
        for (uint32_t Colour : Frame.Pixels)
            Bytes.insert(
                Bytes.end(), {uint8_t(Colour >> 16 & 0xFC), uint8_t(Colour >> 8 & 0xFC), uint8_t(Colour & 0xFC)});
        break;
    }
    return Bytes;
}

bool IsCIdentifier(const std::string& Name)
{
    if (Name.empty() || Name.size() > 63 || (Name[0] >= '0' && Name[0] <= '9'))
        return false;
    for (char C : Name)
        if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_'))
            return false;
    return true;
}

std::string FrameCArray(const TDisplayFrame& Frame, TFrameLayout Layout, const std::string& Name)
{
    const std::vector<uint8_t> Bytes = FrameBytes(Frame, Layout);
    const bool Words = Layout == TFrameLayout::Rgb565Words;
    std::string Text = "// " + std::to_string(Frame.Width) + " x " + std::to_string(Frame.Height) + ", "
        + LayoutText(Layout) + "\n#include <stdint.h>\n\nconst " + (Words ? "uint16_t " : "uint8_t ") + Name + "["
        + std::to_string(Words ? Bytes.size() / 2 : Bytes.size()) + "] = {";
    const size_t Count = Words ? Bytes.size() / 2 : Bytes.size();
    const size_t PerLine = Words ? 12 : 16;
    char Item[16];
    for (size_t I = 0; I < Count; ++I) {
        if (I % PerLine == 0)
            Text += "\n    ";
        if (Words)
            std::snprintf(Item, sizeof Item, "0x%04X,", unsigned(Bytes[2 * I] | Bytes[2 * I + 1] << 8));
        else
            std::snprintf(Item, sizeof Item, "0x%02X,", unsigned(Bytes[I]));
        Text += Item;
        if ((I + 1) % PerLine != 0 && I + 1 < Count)
            Text += ' ';
    }
    return Text + "\n};\n";
}
