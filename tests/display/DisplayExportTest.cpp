// The export layouts read back as the libraries document them: Adafruit
// GFX's drawBitmap (rows, MSB first) and drawRGBBitmap (RGB565 words), XBM
// as u8g2's drawXBMP reads it (rows, LSB first), the SSD1306's pages, and
// the TFTs' wire bytes; the C array's text, its flash placement and what
// its comment says; a sprite's size.
#include "display/DisplayExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A picture as letters, a row a line: # white, - black, R, G, B, and g a grey.
TDisplayFrame Drawn(const std::vector<std::string>& Rows)
{
    TDisplayFrame Frame(int(Rows[0].size()), int(Rows.size()));
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X)
            switch (Rows[size_t(Y)][size_t(X)]) {
            case '#':
                Frame.Set(X, Y, 0xFFFFFF);
                break;
            case 'R':
                Frame.Set(X, Y, 0xFF0000);
                break;
            case 'G':
                Frame.Set(X, Y, 0x00FF00);
                break;
            case 'B':
                Frame.Set(X, Y, 0x0000FF);
                break;
            case 'g':
                Frame.Set(X, Y, 0x808080);
                break;
            }
    return Frame;
}

// The bytes read as the library that takes the layout reads them, back
// into the colours they keep (a one-bit pixel lit is white).
TDisplayFrame ReadBack(const std::vector<uint8_t>& Bytes, TFrameLayout Layout, int Width, int Height)
{
    TDisplayFrame Frame(Width, Height);
    const size_t RowBytes = size_t(Width + 7) / 8;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const size_t Pixel = size_t(Y) * size_t(Width) + size_t(X);
            uint32_t Colour = 0;
            switch (Layout) {
            case TFrameLayout::Pages:
                Colour = Bytes.at(size_t(Y / 8) * size_t(Width) + size_t(X)) >> (Y % 8) & 1 ? 0xFFFFFF : 0;
                break;
            case TFrameLayout::RowsMsbFirst:
                Colour = Bytes.at(size_t(Y) * RowBytes + size_t(X) / 8) & 0x80 >> (X % 8) ? 0xFFFFFF : 0;
                break;
            case TFrameLayout::RowsLsbFirst:
                Colour = Bytes.at(size_t(Y) * RowBytes + size_t(X) / 8) >> (X % 8) & 1 ? 0xFFFFFF : 0;
                break;
            case TFrameLayout::Rgb565Words:
            case TFrameLayout::Rgb565Bytes: {
                const uint8_t First = Bytes.at(2 * Pixel), Second = Bytes.at(2 * Pixel + 1);
                const unsigned Word = Layout == TFrameLayout::Rgb565Words ? unsigned(Second << 8 | First)
                                                                          : unsigned(First << 8 | Second);
                Colour = (Word >> 11 & 31u) << 19 | (Word >> 5 & 63u) << 10 | (Word & 31u) << 3;
                break;
            }
            case TFrameLayout::Rgb666Bytes:
                Colour = uint32_t(Bytes.at(3 * Pixel)) << 16 | uint32_t(Bytes.at(3 * Pixel + 1)) << 8
                    | Bytes.at(3 * Pixel + 2);
                break;
            }
            Frame.Set(X, Y, Colour);
        }
    return Frame;
}

// What the layout keeps of the picture: lit or not, or the colours cut to
// the pixel format; inverted when asked.
TDisplayFrame Kept(const TDisplayFrame& Picture, TFrameLayout Layout, bool Invert)
{
    TDisplayFrame Frame = Picture;
    const bool Colour = FrameLayoutFacts(Layout).Colour;
    const uint32_t Mask = Layout == TFrameLayout::Rgb666Bytes ? 0xFCFCFC : 0xF8FCF8;
    for (uint32_t& Pixel : Frame.Pixels)
        Pixel = Colour ? (Pixel ^ (Invert ? 0xFFFFFF : 0)) & Mask : (Pixel != 0) != Invert ? 0xFFFFFF : 0;
    return Frame;
}

// The numbers of the C array, words split as a little-endian C compiler
// stores them.
std::vector<uint8_t> ArrayBytes(const std::string& Text)
{
    std::vector<uint8_t> Bytes;
    const bool Words = Text.find("uint16_t ") != std::string::npos;
    for (size_t At = Text.find("0x", Text.find("= {")); At != std::string::npos; At = Text.find("0x", At + 2)) {
        const unsigned long Value = std::stoul(Text.substr(At, Words ? 6 : 4), nullptr, 16);
        Bytes.push_back(uint8_t(Value));
        if (Words)
            Bytes.push_back(uint8_t(Value >> 8));
    }
    return Bytes;
}

struct TLayoutCase {
    const char* Name;
    std::vector<std::string> Picture;
    TFrameLayout Layout;
    bool Invert;
    // Worked out by hand from the libraries' descriptions; empty where the
    // read-back alone is checked.
    std::vector<uint8_t> Bytes;
};

const std::vector<std::string> Nine = {"#-------#", "-#-------"};
const std::vector<std::string> Odd = {
    "-------------",
    "-###########-",
    "-#---------#-",
    "-#-##---##-#-",
    "-#----#----#-",
    "-#-#-----#-#-",
    "-#--#####--#-",
    "-#---------#-",
    "-############",
    "------------#",
};
const std::vector<std::string> Colours = {"RGB#-g", "g-#BGR"};

class ExportLayouts : public ::testing::TestWithParam<TLayoutCase> { };

TEST_P(ExportLayouts, ReadBackAsTheLibrariesReadThemTheBytesAreThePicture)
{
    const TLayoutCase& Case = GetParam();
    const TDisplayFrame Picture = Drawn(Case.Picture);
    const std::vector<uint8_t> Bytes = FrameBytes(Picture, Case.Layout, Case.Invert);
    if (!Case.Bytes.empty()) {
        EXPECT_EQ(Bytes, Case.Bytes);
    }
    EXPECT_EQ(ReadBack(Bytes, Case.Layout, Picture.Width, Picture.Height), Kept(Picture, Case.Layout, Case.Invert));
    const std::string Text = FrameCArray(Picture, Case.Layout, "picture", {Case.Invert, true, 0});
    EXPECT_EQ(ArrayBytes(Text), Bytes) << Text;
}

INSTANTIATE_TEST_SUITE_P(Display, ExportLayouts,
    ::testing::Values(
        // Rows end inside their byte; the padding stays unlit, inverted too.
        TLayoutCase{"NineWideRowsMsb", Nine, TFrameLayout::RowsMsbFirst, false, {0x80, 0x80, 0x40, 0x00}},
        TLayoutCase{"NineWideRowsLsb", Nine, TFrameLayout::RowsLsbFirst, false, {0x01, 0x01, 0x02, 0x00}},
        TLayoutCase{"NineWideRowsMsbInverted", Nine, TFrameLayout::RowsMsbFirst, true, {0x7F, 0x00, 0xBF, 0x80}},
        TLayoutCase{"NineWideRowsLsbInverted", Nine, TFrameLayout::RowsLsbFirst, true, {0xFE, 0x00, 0xFD, 0x01}},
        // Two rows: one page, its six lower bits unlit padding.
        TLayoutCase{"NineWidePages", Nine, TFrameLayout::Pages, false, {1, 2, 0, 0, 0, 0, 0, 0, 1}},
        TLayoutCase{"NineWidePagesInverted", Nine, TFrameLayout::Pages, true, {2, 1, 3, 3, 3, 3, 3, 3, 2}},
        TLayoutCase{"OddRowsMsb", Odd, TFrameLayout::RowsMsbFirst, false, {}},
        TLayoutCase{"OddRowsLsb", Odd, TFrameLayout::RowsLsbFirst, true, {}},
        TLayoutCase{"OddPages", Odd, TFrameLayout::Pages, false, {}},
        TLayoutCase{"OddPagesInverted", Odd, TFrameLayout::Pages, true, {}},
        TLayoutCase{"ColoursRgb565Words", {"RB"}, TFrameLayout::Rgb565Words, false, {0x00, 0xF8, 0x1F, 0x00}},
        TLayoutCase{"ColoursRgb565WordsInverted", {"RB"}, TFrameLayout::Rgb565Words, true, {0xFF, 0x07, 0xE0, 0xFF}},
        TLayoutCase{"ColoursRgb565Bytes", {"RB"}, TFrameLayout::Rgb565Bytes, false, {0xF8, 0x00, 0x00, 0x1F}},
        TLayoutCase{"ColoursRgb666", {"RB"}, TFrameLayout::Rgb666Bytes, false, {0xFC, 0, 0, 0, 0, 0xFC}},
        TLayoutCase{"GreysRgb565Bytes", Colours, TFrameLayout::Rgb565Bytes, true, {}},
        TLayoutCase{"GreysRgb666", Colours, TFrameLayout::Rgb666Bytes, true, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TArrayCase {
    const char* Name;
    TFrameLayout Layout;
    TFrameExport Export;
    std::vector<std::string> Has;
    std::vector<std::string> HasNot;
};

class ExportArrays : public ::testing::TestWithParam<TArrayCase> { };

// A 16 x 16 sprite, or the frame of a turned 64 x 128 panel.
TEST_P(ExportArrays, SayWhatTheBytesAreAndLieWhereTheLibrariesReadThem)
{
    const TArrayCase& Case = GetParam();
    const TDisplayFrame Frame = Case.Export.Sprite ? TDisplayFrame(16, 16) : TDisplayFrame(64, 128);
    const std::string Text = FrameCArray(Frame, Case.Layout, "icon", Case.Export);
    for (const std::string& Has : Case.Has)
        EXPECT_NE(Text.find(Has), std::string::npos) << Has << "\n" << Text;
    for (const std::string& HasNot : Case.HasNot)
        EXPECT_EQ(Text.find(HasNot), std::string::npos) << HasNot << "\n" << Text;
}

const std::string Guard = "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#elif defined(ESP8266) || defined(ESP32)\n"
                          "#include <pgmspace.h>\n#endif\n#ifndef PROGMEM\n#define PROGMEM\n#endif\n";

INSTANTIATE_TEST_SUITE_P(Display, ExportArrays,
    ::testing::Values(
        TArrayCase{"DrawBitmapSprite", TFrameLayout::RowsMsbFirst, {false, true, 0},
            {"// 16 x 16 sprite, rows of bits, the leftmost pixel in bit 7", Guard,
                "// Adafruit GFX: display.drawBitmap(x, y, icon, 16, 16, colour);\nconst uint8_t icon[32] PROGMEM = {"},
            {"turned", "swapped"}},
        TArrayCase{"DrawXbmpSprite", TFrameLayout::RowsLsbFirst, {false, true, 0},
            {"leftmost pixel in bit 0", Guard, "u8g2: u8g2.drawXBMP(x, y, 16, 16, icon);",
                "Adafruit GFX: display.drawXBitmap(x, y, icon, 16, 16, colour);", "const uint8_t icon[32] PROGMEM = {"},
            {}},
        TArrayCase{"DrawRgbBitmapSprite", TFrameLayout::Rgb565Words, {true, true, 0},
            {Guard, "tft.drawRGBBitmap(x, y, icon, 16, 16);", "const uint16_t icon[256] PROGMEM = {",
                ", colours inverted"},
            {}},
        // A sprite's pages are no panel's RAM; a turned frame's neither.
        TArrayCase{"PagesSprite", TFrameLayout::Pages, {true, true, 0},
            {"// 16 x 16 sprite, pages of 8 rows", "lit and unlit swapped", "const uint8_t icon[32] = {"},
            {"PROGMEM", "RAM order"}},
        TArrayCase{"PagesUnturned", TFrameLayout::Pages, {false, false, 0},
            {"// 64 x 128, pages of 8 rows", "(the controller's RAM order for the panel"}, {"PROGMEM", "turned"}},
        TArrayCase{"PagesTurned", TFrameLayout::Pages, {false, false, 1},
            {"of the picture as seen on the panel turned 90 degrees (not the controller's RAM order, which holds "
             "it unturned)"},
            {"RAM order for the panel"}},
        TArrayCase{"RowsTurned", TFrameLayout::RowsMsbFirst, {false, false, 3},
            {"// 64 x 128, rows of bits", "turned 270 degrees", "const uint8_t icon[1024] PROGMEM = {"}, {"RAM order"}},
        TArrayCase{"WireBytes", TFrameLayout::Rgb666Bytes, {false, true, 0}, {"const uint8_t icon[768] = {"},
            {"PROGMEM", "GFX:"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DisplayExport, ASpriteKeepsItsOwnSizeOrIsFittedAsAPictureIs)
{
    const struct {
        int Width, Height;
        int FrameWidth, FrameHeight;
        int Across, Down;
    } Cases[] = {
        {16, 16, 128, 64, 16, 16},
        {128, 64, 128, 64, 128, 64},
        {13, 10, 64, 128, 13, 10},
        {256, 256, 128, 64, 64, 64},
        {300, 10, 128, 64, 128, 4},
        {10, 300, 128, 64, 2, 64},
        {30000, 1, 128, 64, 128, 0},
        {1, 30000, 240, 320, 0, 320},
        {2147483647, 2147483647, 240, 320, 240, 240},
    };
    for (const auto& Case : Cases) {
        const TSpriteSize Size = SpriteSize(Case.Width, Case.Height, Case.FrameWidth, Case.FrameHeight);
        EXPECT_EQ(Size.Width, Case.Across) << Case.Width << " x " << Case.Height;
        EXPECT_EQ(Size.Height, Case.Down) << Case.Width << " x " << Case.Height;
    }
}

TEST(DisplayExport, TheDefaultLayoutAndThoseThatFitFollowThePixelFormat)
{
    TDisplaySetup Oled;
    TDisplaySetup Tft565{TDisplayController::St7789, DefaultPanel(TDisplayController::St7789), 0, TTftPixels::Rgb565};
    TDisplaySetup Tft666 = Tft565;
    Tft666.Pixels = TTftPixels::Rgb666;
    EXPECT_EQ(DefaultFrameLayout(Oled), TFrameLayout::Pages);
    EXPECT_EQ(DefaultFrameLayout(Tft565), TFrameLayout::Rgb565Words);
    EXPECT_EQ(DefaultFrameLayout(Tft666), TFrameLayout::Rgb666Bytes);
    for (const TFrameLayoutName& Known : FrameLayouts) {
        EXPECT_EQ(LayoutFitsSetup(Known.Layout, Oled), !Known.Colour) << Known.Name;
        EXPECT_EQ(LayoutFitsSetup(Known.Layout, Tft565), Known.Colour && Known.Layout != TFrameLayout::Rgb666Bytes)
            << Known.Name;
        EXPECT_EQ(LayoutFitsSetup(Known.Layout, Tft666), Known.Layout == TFrameLayout::Rgb666Bytes) << Known.Name;
    }
}

} // namespace
