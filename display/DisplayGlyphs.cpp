#include "DisplayGlyphs.h"

#include "lcd/Character.h"

#include <algorithm>
#include <iterator>

namespace {

using TGlyph = std::array<uint8_t, 6>;

enum class TMark : uint8_t { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla };

// Over a small letter the accent takes rows 0 and 1; over a capital, made a
// row shorter and lowered, it has row 0 alone; the cedilla hangs in row 7.
constexpr uint8_t SmallMarks[7][5] = {{0x00, 0x01, 0x02, 0x00, 0x00}, {0x00, 0x00, 0x02, 0x01, 0x00},
    {0x00, 0x02, 0x01, 0x02, 0x00}, {0x02, 0x01, 0x02, 0x01, 0x00}, {0x00, 0x01, 0x00, 0x01, 0x00},
    {0x00, 0x03, 0x03, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x80, 0x00}};
constexpr uint8_t CapitalMarks[7][5] = {{0x00, 0x01, 0x01, 0x00, 0x00}, {0x00, 0x00, 0x01, 0x01, 0x00},
    {0x00, 0x01, 0x01, 0x01, 0x00}, {0x01, 0x01, 0x01, 0x01, 0x00}, {0x01, 0x00, 0x00, 0x00, 0x01},
    {0x00, 0x00, 0x01, 0x00, 0x00}, {0x00, 0x00, 0x80, 0x80, 0x00}};

struct TAccented {
    uint8_t Code;
    char Base;
    TMark Mark;
};
// The capitals; each small letter is its capital's code plus 0x20.
constexpr TAccented Capitals[] = {{0xC0, 'A', TMark::Grave}, {0xC1, 'A', TMark::Acute}, {0xC2, 'A', TMark::Circumflex},
    {0xC3, 'A', TMark::Tilde}, {0xC4, 'A', TMark::Diaeresis}, {0xC5, 'A', TMark::Ring}, {0xC7, 'C', TMark::Cedilla},
    {0xC8, 'E', TMark::Grave}, {0xC9, 'E', TMark::Acute}, {0xCA, 'E', TMark::Circumflex}, {0xCB, 'E', TMark::Diaeresis},
    {0xCC, 'I', TMark::Grave}, {0xCD, 'I', TMark::Acute}, {0xCE, 'I', TMark::Circumflex}, {0xCF, 'I', TMark::Diaeresis},
    {0xD1, 'N', TMark::Tilde}, {0xD2, 'O', TMark::Grave}, {0xD3, 'O', TMark::Acute}, {0xD4, 'O', TMark::Circumflex},
    {0xD5, 'O', TMark::Tilde}, {0xD6, 'O', TMark::Diaeresis}, {0xD9, 'U', TMark::Grave}, {0xDA, 'U', TMark::Acute},
    {0xDB, 'U', TMark::Circumflex}, {0xDC, 'U', TMark::Diaeresis}, {0xDD, 'Y', TMark::Acute}};
constexpr TAccented SmallY = {0xFF, 'Y', TMark::Diaeresis};

struct TOwnGlyph {
    uint8_t Code;
    uint8_t Columns[5];
    char Small; // what the 4x6 font draws for it, or 0
};
constexpr TOwnGlyph Own[] = {{0xA0, {0x00, 0x00, 0x00, 0x00, 0x00}, ' '}, {0xA1, {0x00, 0x00, 0x7D, 0x00, 0x00}, 0},
    {0xA3, {0x48, 0x7E, 0x49, 0x41, 0x42}, 0}, {0xAB, {0x08, 0x14, 0x2A, 0x14, 0x22}, 0},
    {0xB0, {0x00, 0x06, 0x09, 0x09, 0x06}, 0}, {0xB1, {0x44, 0x44, 0x5F, 0x44, 0x44}, 0},
    {0xB5, {0xFC, 0x40, 0x40, 0x20, 0x7C}, 'U'}, {0xB7, {0x00, 0x00, 0x08, 0x00, 0x00}, 0},
    {0xBB, {0x22, 0x14, 0x2A, 0x14, 0x08}, 0}, {0xBF, {0x20, 0x40, 0x45, 0x48, 0x30}, 0},
    {0xC6, {0x7E, 0x09, 0x7F, 0x49, 0x41}, 'A'}, {0xD0, {0x08, 0x7F, 0x49, 0x41, 0x3E}, 'D'},
    {0xD7, {0x22, 0x14, 0x08, 0x14, 0x22}, 'X'}, {0xD8, {0x5E, 0x31, 0x49, 0x46, 0x3D}, 'O'},
    {0xDE, {0x7F, 0x22, 0x22, 0x22, 0x1C}, 'P'}, {0xDF, {0x7E, 0x01, 0x45, 0x4A, 0x30}, 'S'},
    {0xE6, {0x20, 0x54, 0x78, 0x54, 0x58}, 'A'}, {0xF0, {0x30, 0x4A, 0x4D, 0x49, 0x30}, 'D'},
    {0xF7, {0x08, 0x08, 0x2A, 0x08, 0x08}, 0}, {0xF8, {0x58, 0x64, 0x54, 0x4C, 0x34}, 'O'},
    {0xFE, {0xFE, 0x24, 0x44, 0x44, 0x38}, 'P'}};

TGlyph Ascii6x8(uint8_t Code)
{
    TGlyph Glyph{};
    std::copy_n(Font6x8.begin() + Code * 6, 6, Glyph.begin());
    return Glyph;
}

const TAccented* AccentedOf(uint8_t Code, bool& Small)
{
    Small = Code >= 0xE0;
    if (Code == SmallY.Code)
        return &SmallY;
    const uint8_t Capital = Small ? uint8_t(Code - 0x20) : Code;
    const auto Found = std::find_if(
        std::begin(Capitals), std::end(Capitals), [Capital](const TAccented& A) { return A.Code == Capital; });
    return Found == std::end(Capitals) ? nullptr : Found;
}

const TOwnGlyph* OwnOf(uint8_t Code)
{
    const auto Found
        = std::find_if(std::begin(Own), std::end(Own), [Code](const TOwnGlyph& G) { return G.Code == Code; });
    return Found == std::end(Own) ? nullptr : Found;
}

} // namespace

std::array<uint8_t, 6> Glyph6x8(uint8_t Code)
{
    if (Code < 128)
        return Ascii6x8(Code);
    TGlyph Glyph{};
    if (const TOwnGlyph* G = OwnOf(Code)) {
        std::copy(std::begin(G->Columns), std::end(G->Columns), Glyph.begin());
        return Glyph;
    }
    bool Small = false;
    const TAccented* A = AccentedOf(Code, Small);
    if (!A)
        return Glyph;
    const bool Cedilla = A->Mark == TMark::Cedilla;
    if (Small) {
        // The dotless i under an accent.
        Glyph = A->Base == 'I' ? TGlyph{0x00, 0x44, 0x7C, 0x40, 0x00, 0x00} : Ascii6x8(uint8_t(A->Base + 0x20));
    } else {
        Glyph = Ascii6x8(uint8_t(A->Base));
        // Its second row dropped and the rest lowered, a row clear under the accent.
        if (!Cedilla)
            for (uint8_t& Column : Glyph)
                Column = uint8_t((Column & 0x01) << 2 | (Column & 0x7C) << 1);
    }
    const auto& Mark = (Small ? SmallMarks : CapitalMarks)[size_t(A->Mark)];
    for (size_t C = 0; C < 5; ++C)
        Glyph[C] |= Mark[C];
    return Glyph;
}

std::array<uint8_t, 4> Glyph4x6(uint8_t Code)
{
    uint8_t Drawn = Code;
    bool Small = false;
    if (Code >= 'a' && Code <= 'z')
        Drawn = uint8_t(Code - 0x20);
    else if (const TAccented* A = Code >= 128 ? AccentedOf(Code, Small) : nullptr)
        Drawn = uint8_t(A->Base);
    else if (const TOwnGlyph* G = Code >= 128 ? OwnOf(Code) : nullptr)
        Drawn = uint8_t(G->Small);
    std::array<uint8_t, 4> Glyph{};
    if (Drawn < 128)
        std::copy_n(Font4x6.begin() + Drawn * 4, 4, Glyph.begin());
    return Glyph;
}
