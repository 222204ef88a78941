/*
 * Pins the two font tables down from three sides. Whole-table checksums reveal a changed byte
 * anywhere, sample glyphs show which columns a code should have, and sweeps over character ranges
 * check the layout rules. Both tables are flat byte arrays indexed by character code times glyph
 * width, which the two slicing helpers turn into one vector of columns for comparison.
 */
#include "lcd/Character.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t Crc32(const uint8_t* Data, size_t Size)
{
    uint32_t Crc = 0xFFFFFFFFu;
    for (size_t I = 0; I < Size; ++I) {
        Crc ^= Data[I];
        // Shifts out one bit per pass. The subtraction turns the low bit into a mask, all ones for
        // 1 and zero for 0, so the polynomial is mixed in without a branch.
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
    }
    return ~Crc;
}

std::vector<uint8_t> Glyph6x8(int Code)
{
    // Code 65 gives bytes 390 to 395. The code is not range checked, so callers must stay within
    // the table.
    return {Font6x8.begin() + 6 * Code, Font6x8.begin() + 6 * Code + 6};
}

std::vector<uint8_t> Glyph4x6(int Code)
{
    return {Font4x6.begin() + 4 * Code, Font4x6.begin() + 4 * Code + 4};
}

TEST(Fonts, TablesMatchTheirChecksums)
{
    EXPECT_EQ(Crc32(Font6x8.data(), Font6x8.size()), 0x87A96A19u);
    EXPECT_EQ(Crc32(Font4x6.data(), Font4x6.size()), 0x91DE7EEBu);
}

TEST(Fonts, SampleGlyphsOfTheLargeFont)
{
    const std::pair<int, std::vector<uint8_t>> Cases[] = {
        {0, {0x1F, 0x1F, 0x3E, 0x7C, 0xC8, 0x00}},
        {1, {0x00, 0x00, 0xF8, 0xF8, 0x18, 0x18}},
        {6, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        {7, {0, 0, 0, 0, 0, 0}},
        {21, {0, 0, 0, 0, 0, 0}},
        {22, {0x3E, 0x0A, 0x34, 0x00, 0x3E, 0x0C}},
        {30, {0x00, 0x38, 0x38, 0x44, 0x82, 0xFE}},
        {31, {0x00, 0x7F, 0x3E, 0x1C, 0x08, 0x00}},
        {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E, 0x00}},
        {'A', {0x7E, 0x11, 0x11, 0x11, 0x7E, 0x00}},
        {'R', {0x7F, 0x09, 0x19, 0x29, 0x46, 0x00}},
        {'_', {0x40, 0x40, 0x40, 0x40, 0x40, 0x40}},
        {'a', {0x20, 0x54, 0x54, 0x54, 0x78, 0x00}},
        {'g', {0x0C, 0x52, 0x52, 0x52, 0x3E, 0x00}},
        {'~', {0x10, 0x08, 0x08, 0x10, 0x08, 0x00}},
        {127, {0x78, 0x46, 0x41, 0x46, 0x78, 0x00}},
    };
    for (const auto& [Code, Columns] : Cases)
        EXPECT_EQ(Glyph6x8(Code), Columns) << Code;
    EXPECT_EQ(Glyph6x8(24), Glyph6x8(28));
}

TEST(Fonts, PrintableGlyphsKeepTheirBlankColumnAndRow)
{
    for (int Code = 33; Code <= 126; ++Code) {
        const auto Columns = Glyph6x8(Code);
        EXPECT_NE(Columns, std::vector<uint8_t>(6, 0)) << Code;
        // The underscore fills all six columns, so it joins up with its neighbour and is exempt
        // from the blank last column.
        if (Code != '_') {
            EXPECT_EQ(Columns[5], 0) << Code;
        }
        for (uint8_t Column : Columns)
            EXPECT_EQ(Column & 0x80, 0) << Code;
    }
}

TEST(Fonts, TheSmallFontHasOnlyDigitsAndCapitals)
{
    const std::pair<int, std::vector<uint8_t>> Cases[] = {
        {'0', {0x0E, 0x11, 0x0E, 0}},
        {'9', {0x07, 0x05, 0x1F, 0}},
        {'A', {0x1E, 0x05, 0x1E, 0}},
        {'K', {0x1F, 0x04, 0x1B, 0}},
        {'Q', {0x07, 0x05, 0x1F, 0}},
        {'Z', {0x19, 0x15, 0x13, 0}},
    };
    for (const auto& [Code, Columns] : Cases)
        EXPECT_EQ(Glyph4x6(Code), Columns) << char(Code);
    for (int Code = 0; Code < 128; ++Code) {
        // A defined glyph must have a nonzero column and an undefined one must be all zero, so one
        // comparison checks both directions.
        const bool Defined = (Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z');
        EXPECT_EQ(Glyph4x6(Code) != std::vector<uint8_t>(4, 0), Defined) << Code;
        for (uint8_t Column : Glyph4x6(Code))
            EXPECT_EQ(Column & 0xE0, 0) << Code;
    }
}

} // namespace
