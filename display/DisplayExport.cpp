#include "DisplayExport.h"

#include <cstdio>

namespace {

bool Lit(const TDisplayFrame& Frame, int X, int Y, bool Invert)
{
    return ((Frame.At(X, Y) & 0xFFFFFF) != 0) != Invert;
}

uint16_t Rgb565(uint32_t Colour)
{
    return uint16_t((Colour >> 19 & 31u) << 11 | (Colour >> 10 & 63u) << 5 | (Colour >> 3 & 31u));
}

std::string LayoutText(TFrameLayout Layout)
{
    switch (Layout) {
    case TFrameLayout::Pages:
        return "pages of 8 rows, a byte per column, bit 0 the top row";
    case TFrameLayout::RowsMsbFirst:
        return "rows of bits, the leftmost pixel in bit 7, each row padded to a byte (Adafruit GFX's drawBitmap)";
    case TFrameLayout::RowsLsbFirst:
        return "rows of bits, the leftmost pixel in bit 0, each row padded to a byte (XBM: u8g2's drawXBMP, "
               "Adafruit GFX's drawXBitmap)";
    case TFrameLayout::Rgb565Words:
        return "RGB565 words, row by row (Adafruit GFX's drawRGBBitmap, TFT_eSPI's pushImage)";
    case TFrameLayout::Rgb565Bytes:
        return "RGB565 bytes in wire order (high byte first), row by row";
    case TFrameLayout::Rgb666Bytes:
        break;
    }
    return "RGB666 bytes in wire order (red, green, blue in the top six bits), row by row";
}

// What the bytes are beyond their layout: which picture, turned or not,
// and whether the page bytes are what the controller's RAM holds.
std::string ExportText(const TDisplayFrame& Frame, TFrameLayout Layout, const TFrameExport& Export)
{
    std::string Text = std::to_string(Frame.Width) + " x " + std::to_string(Frame.Height)
        + (Export.Sprite ? " sprite, " : ", ") + LayoutText(Layout);
    const std::string Turn = std::to_string(90 * (Export.Rotation & 3));
    if (Export.Rotation & 3)
        Text += ", of the picture as seen on the panel turned " + Turn + " degrees";
    if (Layout == TFrameLayout::Pages && !Export.Sprite)
        Text += Export.Rotation & 3 ? " (not the controller's RAM order, which holds it unturned)"
                                    : " (the controller's RAM order for the panel: Adafruit_SSD1306's and u8g2's "
                                      "buffer)";
    if (Layout == TFrameLayout::Pages && Frame.Height % 8 != 0)
        Text += ", the last page padded with unlit rows";
    if (Export.Invert)
        Text += FrameLayoutFacts(Layout).Colour ? ", colours inverted" : ", lit and unlit swapped";
    return Text;
}

std::string Replaced(std::string Text, const std::string& Token, const std::string& By)
{
    for (size_t At = Text.find(Token); At != std::string::npos; At = Text.find(Token, At + By.size()))
        Text.replace(At, Token.size(), By);
    return Text;
}

// Adafruit GFX's own guard: the AVRs' and ESPs' PROGMEM, nothing elsewhere.
constexpr const char* ProgmemHeader = "#if defined(__AVR__)\n"
                                      "#include <avr/pgmspace.h>\n"
                                      "#elif defined(ESP8266) || defined(ESP32)\n"
                                      "#include <pgmspace.h>\n"
                                      "#endif\n"
                                      "#ifndef PROGMEM\n"
                                      "#define PROGMEM\n"
                                      "#endif\n";

} // namespace

std::optional<TFrameLayout> FrameLayoutNamed(const std::string& Name)
{
    for (const TFrameLayoutName& Known : FrameLayouts)
        if (Name == Known.Name)
            return Known.Layout;
    return std::nullopt;
}

const TFrameLayoutName& FrameLayoutFacts(TFrameLayout Layout)
{
    for (const TFrameLayoutName& Known : FrameLayouts)
        if (Known.Layout == Layout)
            return Known;
    return FrameLayouts[0];
}

const char* FrameLayoutName(TFrameLayout Layout)
{
    return FrameLayoutFacts(Layout).Name;
}

TFrameLayout DefaultFrameLayout(const TDisplaySetup& Setup)
{
    if (!IsColour(Setup))
        return TFrameLayout::Pages;
    return Setup.Pixels == TTftPixels::Rgb666 ? TFrameLayout::Rgb666Bytes : TFrameLayout::Rgb565Words;
}

bool LayoutFitsSetup(TFrameLayout Layout, const TDisplaySetup& Setup)
{
    const TFrameLayoutName& Facts = FrameLayoutFacts(Layout);
    return Facts.Colour == IsColour(Setup) && (!Facts.Colour || Facts.Pixels == Setup.Pixels);
}

// QSize::scaled's arithmetic under Qt::KeepAspectRatio, so a sprite is the
// size the picture is fitted to.
TSpriteSize SpriteSize(int Width, int Height, int FrameWidth, int FrameHeight)
{
    if (Width <= 0 || Height <= 0)
        return {0, 0};
    if (Width <= FrameWidth && Height <= FrameHeight)
        return {Width, Height};
    const int64_t Across = int64_t(FrameHeight) * Width / Height;
    if (Across <= FrameWidth)
        return {int(Across), FrameHeight};
    return {FrameWidth, int(int64_t(FrameWidth) * Height / Width)};
}

std::vector<uint8_t> FrameBytes(const TDisplayFrame& Frame, TFrameLayout Layout, bool Invert)
{
    std::vector<uint8_t> Bytes;
    const int W = Frame.Width, H = Frame.Height;
    const uint32_t Flip = Invert ? 0xFFFFFF : 0;
    switch (Layout) {
    case TFrameLayout::Pages:
        for (int Page = 0; Page < (H + 7) / 8; ++Page)
            for (int X = 0; X < W; ++X) {
                uint8_t Byte = 0;
                for (int Bit = 0; Bit < 8 && Page * 8 + Bit < H; ++Bit)
                    Byte |= Lit(Frame, X, Page * 8 + Bit, Invert) ? uint8_t(1u << Bit) : 0;
                Bytes.push_back(Byte);
            }
        break;
    case TFrameLayout::RowsMsbFirst:
    case TFrameLayout::RowsLsbFirst:
        for (int Y = 0; Y < H; ++Y)
            for (int X0 = 0; X0 < W; X0 += 8) {
                uint8_t Byte = 0;
                for (int Bit = 0; Bit < 8 && X0 + Bit < W; ++Bit)
                    if (Lit(Frame, X0 + Bit, Y, Invert))
                        Byte |= uint8_t(Layout == TFrameLayout::RowsMsbFirst ? 0x80u >> Bit : 1u << Bit);
                Bytes.push_back(Byte);
            }
        break;
    case TFrameLayout::Rgb565Words:
    case TFrameLayout::Rgb565Bytes:
        Bytes.reserve(Frame.Pixels.size() * 2);
        for (uint32_t Colour : Frame.Pixels) {
            const uint16_t Word = Rgb565(Colour ^ Flip);
            if (Layout == TFrameLayout::Rgb565Words)
                Bytes.insert(Bytes.end(), {uint8_t(Word), uint8_t(Word >> 8)});
            else
                Bytes.insert(Bytes.end(), {uint8_t(Word >> 8), uint8_t(Word)});
        }
        break;
    case TFrameLayout::Rgb666Bytes:
        Bytes.reserve(Frame.Pixels.size() * 3);
        for (uint32_t Colour : Frame.Pixels) {
            Colour ^= Flip;
            Bytes.insert(
                Bytes.end(), {uint8_t(Colour >> 16 & 0xFC), uint8_t(Colour >> 8 & 0xFC), uint8_t(Colour & 0xFC)});
        }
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

std::string FrameCArray(
    const TDisplayFrame& Frame, TFrameLayout Layout, const std::string& Name, const TFrameExport& Export)
{
    const std::vector<uint8_t> Bytes = FrameBytes(Frame, Layout, Export.Invert);
    const std::string FlashCall = FrameLayoutFacts(Layout).FlashCall;
    const bool Words = Layout == TFrameLayout::Rgb565Words;
    const size_t Count = Words ? Bytes.size() / 2 : Bytes.size();
    std::string Text = "// " + ExportText(Frame, Layout, Export) + "\n#include <stdint.h>\n";
    if (!FlashCall.empty())
        Text += ProgmemHeader;
    Text += "\n";
    if (!FlashCall.empty())
        Text += "// "
            + Replaced(Replaced(Replaced(FlashCall, "{name}", Name), "{w}", std::to_string(Frame.Width)), "{h}",
                std::to_string(Frame.Height))
            + "\n";
    Text += std::string("const ") + (Words ? "uint16_t " : "uint8_t ") + Name + "[" + std::to_string(Count) + "]"
        + (FlashCall.empty() ? "" : " PROGMEM") + " = {";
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
