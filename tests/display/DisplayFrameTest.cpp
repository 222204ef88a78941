// Frames as the display core draws them: text with its line breaks and
// Latin-1's letters in both fonts, the one-bit panels' threshold for a
// colour, and a picture that no scaling keeps refused.
#include "display/DisplayFrame.h"
#include "display/DisplayGlyphs.h"
#include "display/DisplayPicture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The lit pixels of a frame as rows of '#' and '.'.
std::string Drawn(const TDisplayFrame& Frame)
{
    std::string Rows;
    for (int Y = 0; Y < Frame.Height; ++Y) {
        for (int X = 0; X < Frame.Width; ++X)
            Rows += Frame.At(X, Y) ? '#' : '.';
        Rows += '\n';
    }
    return Rows;
}

TEST(DisplayText, ALineFeedStartsANewLineAtTheFirstColumnOneGlyphDown)
{
    const struct {
        bool Small;
        int Scale;
    } Cases[] = {{false, 1}, {false, 3}, {true, 1}, {true, 2}};
    for (const auto& Case : Cases) {
        const int Width = (Case.Small ? 4 : 6) * Case.Scale, Height = (Case.Small ? 6 : 8) * Case.Scale;
        // "AB" over two lines from (3, 2) is "A" at (3, 2) and "B" under it.
        TDisplayFrame Broken(40, 40), Apart(40, 40);
        DrawFrameText(Broken, 3, 2, "A\nB", 0xFFFFFF, Case.Scale, Case.Small);
        DrawFrameText(Apart, 3, 2, "A", 0xFFFFFF, Case.Scale, Case.Small);
        DrawFrameText(Apart, 3, 2 + Height, "B", 0xFFFFFF, Case.Scale, Case.Small);
        EXPECT_EQ(Drawn(Broken), Drawn(Apart)) << "small " << Case.Small << ", scale " << Case.Scale;
        // A line past the bottom is cut, and what follows it too.
        TDisplayFrame Short(Width, Height);
        DrawFrameText(Short, 0, 0, "A\nB\nC", 0xFFFFFF, Case.Scale, Case.Small);
        TDisplayFrame One(Width, Height);
        DrawFrameText(One, 0, 0, "A", 0xFFFFFF, Case.Scale, Case.Small);
        EXPECT_EQ(Drawn(Short), Drawn(One));
    }
}

TEST(DisplayText, TypedLineBreaksAndBackslashes)
{
    const struct {
        const char* Typed;
        const char* Text;
    } Cases[] = {{"one\\ntwo", "one\ntwo"}, {"a\\\\nb", "a\\nb"}, {"c:\\tmp", "c:\\tmp"}, {"end\\", "end\\"},
        {"\\n\\n", "\n\n"}, {"as typed\n", "as typed\n"}};
    for (const auto& Case : Cases)
        EXPECT_EQ(UnescapedText(Case.Typed), Case.Text) << Case.Typed;
}

// Every Latin-1 letter is drawn in both fonts, the 6x8 one apart from its
// base letter; the symbols without a glyph stay blank, as do the controls.
TEST(DisplayText, LatinOneLettersAreDrawn)
{
    const auto Blank6 = [](const std::array<uint8_t, 6>& G) { return G == std::array<uint8_t, 6>{}; };
    const auto Blank4 = [](const std::array<uint8_t, 4>& G) { return G == std::array<uint8_t, 4>{}; };
    for (int Code = 0xC0; Code <= 0xFF; ++Code) {
        const auto Letter = uint8_t(Code);
        if (Letter == 0xD7 || Letter == 0xF7)
            continue; // × and ÷
        EXPECT_FALSE(Blank6(Glyph6x8(Letter))) << std::hex << Code;
        EXPECT_FALSE(Blank4(Glyph4x6(Letter))) << std::hex << Code;
        for (const char Base : {'A', 'C', 'E', 'I', 'N', 'O', 'U', 'Y', 'a', 'c', 'e', 'i', 'n', 'o', 'u', 'y'})
            EXPECT_NE(Glyph6x8(Letter), Glyph6x8(uint8_t(Base))) << std::hex << Code << " is drawn as " << Base;
    }
    // The accents apart: no two letters alike.
    for (int One = 0xC0; One <= 0xFF; ++One)
        for (int Other = One + 1; Other <= 0xFF; ++Other)
            EXPECT_NE(Glyph6x8(uint8_t(One)), Glyph6x8(uint8_t(Other))) << std::hex << One << " and " << Other;
    EXPECT_EQ(Glyph4x6(0xE9), Glyph4x6('E')) << "the small font's capitals stand for every letter";
    EXPECT_EQ(Glyph4x6('e'), Glyph4x6('E'));
    EXPECT_TRUE(Blank6(Glyph6x8(0x80)));
    EXPECT_TRUE(Blank6(Glyph6x8(0xA4)));
    EXPECT_TRUE(Blank6(Glyph6x8(0xA0))) << "the no-break space";
}

TEST(DisplayColours, AOneBitPanelLightsFromHalfGreyAsAPictureDoes)
{
    const struct {
        uint32_t Colour;
        bool Lit;
    } Cases[] = {{0x000000, false}, {0x404040, false}, {0x7F7F7F, false}, {0x808080, true}, {0xFFFFFF, true},
        {0xFF0000, false}, {0x00FF00, false}, {0xFFFF00, true}, {0x00FFFF, true}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(OneBitColour(Case.Colour), Case.Lit ? 0xFFFFFFu : 0u) << std::hex << Case.Colour;
        // A picture of that colour, thresholded, lights the same.
        QImage Picture(4, 4, QImage::Format_RGB32);
        Picture.fill(QColor::fromRgb(Case.Colour));
        const TDisplayFrame Frame = PictureFrame(Picture, 4, 4, true, TDither::Threshold);
        EXPECT_EQ(Frame.At(1, 1), OneBitColour(Case.Colour)) << std::hex << Case.Colour;
    }
}

TEST(DisplayPictures, APictureThatBecomesNothingIsRefused)
{
    const struct {
        int Width, Height;
        bool Refused;
    } Cases[] = {{30000, 1, true}, {1, 30000, true}, {300, 2, true}, {300, 3, false}, {1000, 3, true}, {1, 1, false},
        {128, 64, false}};
    for (const auto& Case : Cases) {
        QImage Picture(Case.Width, Case.Height, QImage::Format_RGB32);
        Picture.fill(Qt::white);
        if (Case.Refused) {
            EXPECT_THROW(PictureFrame(Picture, 128, 64, true, TDither::Threshold), std::invalid_argument)
                << Case.Width << " x " << Case.Height;
            continue;
        }
        const TDisplayFrame Frame = PictureFrame(Picture, 128, 64, true, TDither::Threshold);
        EXPECT_NE(Drawn(Frame).find('#'), std::string::npos) << Case.Width << " x " << Case.Height;
    }
}

} // namespace
