#include "lcd/NokiaGraphicFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using TPixels = std::set<std::pair<int, int>>;

class Drawing : public ::testing::Test {
protected:
    bool Pixel(int X, int Y) const { return (LcdBuffer[(Y / 8) * LcdWidth + X] >> (Y % 8)) & 1; }

    TPixels LitPixels() const
    {
        TPixels Lit;
        for (int Y = 0; Y < LcdHeight; ++Y)
            for (int X = 0; X < LcdWidth; ++X)
                if (Pixel(X, Y))
                    Lit.insert({X, Y});
        return Lit;
    }

    TLcdBuffer LcdBuffer{};
};

TEST_F(Drawing, PixelsAddressBankByteAndBitAndClampOntoThePanel)
{
    const struct {
        int X, Y, Mode;
        int Byte;
        uint8_t Bits;
    } Cases[] = {
        {10, 13, 1, 94, 0x20},
        {83, 47, 1, 503, 0x80},
        {90, 50, 1, 503, 0x80},
        {255, 0, 1, 83, 0x01},
        {0, 255, 1, 420, 0x80},
        {0, 0, 7, 0, 0x01},
        {0, 7, 2, 0, 0x80},
        {5, 8, 1, 89, 0x01},
    };
    for (const auto& Case : Cases) {
        LcdBuffer.fill(0);
        LcdSetPixel(LcdBuffer, uint8_t(Case.X), uint8_t(Case.Y), uint8_t(Case.Mode));
        EXPECT_EQ(LcdBuffer[size_t(Case.Byte)], Case.Bits) << Case.X << "," << Case.Y;
        EXPECT_EQ(LitPixels().size(), 1u);
    }
    LcdSetPixel(LcdBuffer, 5, 8, 0);
    EXPECT_EQ(LcdBuffer[89], 0);
    LcdSetPixel(LcdBuffer, 5, 8, 2);
    LcdSetPixel(LcdBuffer, 5, 8, 200);
    EXPECT_EQ(LcdBuffer[89], 0) << "any mode above 2 inverts";
}

TEST_F(Drawing, LinesPlotEachPointOnceFromStartToEnd)
{
    const struct {
        int X1, Y1, X2, Y2;
        TPixels Expected;
    } Cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {5, 9, 5, 9, {{5, 9}}},
        {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {7, 6, 7, 2, {{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}}},
    };
    for (const auto& Case : Cases) {
        LcdBuffer.fill(0);
        // Inverting shows a point plotted twice as not plotted at all.
        LcdLine(LcdBuffer, uint8_t(Case.X1), uint8_t(Case.Y1), uint8_t(Case.X2), uint8_t(Case.Y2), 2);
        EXPECT_EQ(LitPixels(), Case.Expected) << Case.X1 << "," << Case.Y1 << " to " << Case.X2 << "," << Case.Y2;
    }
}

TEST_F(Drawing, RectanglesDrawTheOutlineThenFillTheInterior)
{
    LcdBuffer.fill(0xFF);
    LcdRectangle(LcdBuffer, 0, 0, 31, 9, 1, 0);
    for (int Y = 0; Y <= 9; ++Y)
        for (int X = 0; X <= 31; ++X) {
            const bool Edge = X == 0 || X == 31 || Y == 0 || Y == 9;
            EXPECT_EQ(Pixel(X, Y), Edge) << X << "," << Y;
        }
    EXPECT_TRUE(Pixel(32, 5)) << "outside untouched";

    LcdBuffer.fill(0);
    LcdRectangle(LcdBuffer, 0, 0, 10, 10, 1, 2);
    EXPECT_EQ(LitPixels().size(), 11u * 11u) << "outline set, 9 x 9 interior inverted";

    LcdBuffer.fill(0);
    LcdRectangle(LcdBuffer, 2, 2, 8, 3, 1, 1);
    EXPECT_EQ(LitPixels().size(), 14u) << "rows one apart: outline only";

    LcdBuffer.fill(0);
    LcdRectangle(LcdBuffer, 0, 0, 4, 4, 2, 0);
    for (auto [X, Y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}})
        EXPECT_FALSE(Pixel(X, Y)) << "corners inverted twice: " << X << "," << Y;
    EXPECT_TRUE(Pixel(2, 0));
}

TEST_F(Drawing, GlyphsDrawOnlyTheirSetBitsAndInvertingTwiceRestores)
{
    LcdBuffer[200] = 0x5A;
    LcdDrawChar(LcdBuffer, 0, 0, 2, 0); // the arrow
    EXPECT_EQ(std::vector<uint8_t>(LcdBuffer.begin(), LcdBuffer.begin() + 6),
        (std::vector<uint8_t>{0x1F, 0x1F, 0x3E, 0x7C, 0xC8, 0x00}));
    LcdDrawChar(LcdBuffer, 0, 0, 2, 0);
    EXPECT_EQ(LitPixels().size(), 4u) << "only byte 200 is left";

    LcdBuffer.fill(0xFF);
    LcdDrawChar(LcdBuffer, 0, 8, 0, 'A');
    EXPECT_EQ(LcdBuffer[84], uint8_t(~0x7E));
    EXPECT_EQ(LcdBuffer[89], 0xFF) << "the glyph's clear column leaves the buffer";

    LcdBuffer.fill(0);
    LcdDrawChar(LcdBuffer, 10, 3, 1, 'A'); // across two banks
    EXPECT_EQ(LcdBuffer[10], uint8_t(0x7E << 3));
    EXPECT_EQ(LcdBuffer[94], uint8_t(0x7E >> 5));
}

TEST_F(Drawing, CodesAbove127AreBlank)
{
    for (int Code = 128; Code < 256; ++Code) {
        LcdDrawChar(LcdBuffer, 0, 0, 1, uint8_t(Code));
        LcdDrawSmallChar(LcdBuffer, 20, 20, 1, uint8_t(Code));
    }
    EXPECT_TRUE(LitPixels().empty());
}

TEST_F(Drawing, TextAdvancesSixColumnsClampsPastColumn83AndWrapsPast255)
{
    LcdDrawText(LcdBuffer, 0, 0, 1, std::string(14, '_'));
    for (int X = 0; X < LcdWidth; ++X)
        EXPECT_TRUE(Pixel(X, 6)) << "underscores fill row 6 across columns 0..83, at " << X;

    LcdBuffer.fill(0);
    std::string Text(44, ' ');
    Text[14] = '|'; // column 2 of the glyph at 84 + 2 lands on 83
    Text[43] = '|'; // starts at (6 * 43) mod 256 = 2
    LcdDrawText(LcdBuffer, 0, 16, 1, Text);
    EXPECT_EQ(LcdBuffer[2 * LcdWidth + 83], 0x7F);
    EXPECT_EQ(LcdBuffer[2 * LcdWidth + 4], 0x7F);
    EXPECT_EQ(LitPixels().size(), 14u);

    LcdBuffer.fill(0);
    LcdDrawText(LcdBuffer, 5, 5, 1, "");
    EXPECT_TRUE(LitPixels().empty());
}

TEST_F(Drawing, SmallTextHasNoLowerCaseAndAdvancesFourColumns)
{
    LcdDrawSmallText(LcdBuffer, 0, 0, 1, "abc xyz");
    EXPECT_TRUE(LitPixels().empty());
    LcdDrawSmallText(LcdBuffer, 10, 0, 1, "A1");
    EXPECT_EQ(LcdBuffer[10], 0x1E);
    EXPECT_EQ(LcdBuffer[14], 0x12);
    EXPECT_EQ(LcdBuffer[13], 0x00);
}

} // namespace
