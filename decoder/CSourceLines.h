#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The part of C that data files written for a compiler use: comments, line
// splices, #define and the conditionals (#if 0 around example code, #ifndef
// around a declaration), and C's integer constants. No macro is expanded in
// the text and no file included: what needs more is refused, not guessed.

// A file that is no C a compiler would take, or asks for more than this reads.
class TSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line a compiler would compile, with its number in the file.
struct TSourceLine {
    std::string Text;
    size_t Number;
};

// The lines that the conditionals leave, comments blanked, directives
// removed. Throws TSourceError.
std::vector<TSourceLine> CompiledLines(std::string_view Source);

// A C integer constant: decimal, 0x hex, 0b binary, octal after a leading 0
// ("010" is 8), with C's suffixes (u, l, ll in either case and order). Values
// past 64 bits saturate. Nothing when the text is no such constant.
std::optional<uint64_t> CInteger(std::string_view Text);

// File text as an error quotes it: printable ASCII kept, every other byte
// (controls, Latin-1, UTF-8 alike) as \xHH, so that neither a terminal nor a
// label meets a byte that is no text.
std::string QuotedSourceText(std::string_view Text);
