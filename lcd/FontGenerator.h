#pragma once

#include <array>
#include <cstdint>
#include <string>

// The custom font: 128 glyphs of up to 8 columns, so every width 4..8 has
// room; at width W glyph c starts at byte c * W.
using TCustomFont = std::array<uint8_t, 1024>;

// Column I of character C at width W in a font of Size bytes; 0 past the end
// and for codes above 127, which have blank glyphs.
uint8_t FontColumn(const uint8_t* Font, size_t Size, int Code, int Width, int Column);

// The custom font as ".db" lines, one per character at width W, each ended
// by CR LF with the character itself as a comment from code 32 on.
std::string FontExportText(const TCustomFont& Font, int Width);
