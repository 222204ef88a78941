/*
 * Turns text byte by byte into forms fit to print: \xHH escapes for plain lines, quoted strings
 * for JSON, and each of the two encodings into the other. JsonString and Utf8ToLatin1 walk by
 * SequenceLength, which answers 0 where no sequence starts; they then step one byte, so malformed
 * input can neither stall the walk nor lead it past the end. The Latin-1 functions need no such
 * step, since each byte is a character. No state is kept between calls.
 */
#include "CliText.h"

#include <cstdint>
#include <cstdio>

namespace {

std::string Escaped(unsigned Byte)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "\\x%02X", Byte & 0xFF);
    return Text;
}

// The length of the UTF-8 sequence at Text[At], or 0 where none starts.
size_t SequenceLength(const std::string& Text, size_t At)
{
    const auto Lead = static_cast<uint8_t>(Text[At]);
    // 80..BF only continue a sequence, C0 and C1 could only start overlong ASCII, and F5 upwards
    // lies beyond U+10FFFF.
    const size_t Length = Lead < 0x80  ? 1
        : Lead >= 0xC2 && Lead <= 0xDF ? 2
        : Lead >= 0xE0 && Lead <= 0xEF ? 3
        : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                       : 0;
    // A sequence cut off by the end of the text counts as none, which keeps the loop below inside
    // the string.
    if (Length == 0 || At + Length > Text.size())
        return 0;
    for (size_t I = 1; I < Length; ++I)
        if ((static_cast<uint8_t>(Text[At + I]) & 0xC0) != 0x80)
            return 0;
    return Length;
}

void AppendUtf8(std::string& Out, unsigned Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else {
        // Two bytes are enough because the callers pass at most 0xFF: 0xE9 becomes C3 A9.
        Out += static_cast<char>(0xC0 | Code >> 6);
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

void AppendJsonCharacter(std::string& Out, unsigned Code)
{
    if (Code == '"' || Code == '\\') {
        Out += '\\';
        Out += static_cast<char>(Code);
    } else if (Code < 0x20 || Code == 0x7F) {
        char Text[8];
        std::snprintf(Text, sizeof Text, "\\u%04x", Code);
        Out += Text;
    } else {
        AppendUtf8(Out, Code);
    }
}

} // namespace

std::string PrintableText(const std::string& Utf8)
{
    std::string Out;
    for (size_t At = 0; At < Utf8.size(); ++At) {
        const auto Byte = static_cast<uint8_t>(Utf8[At]);
        // C1 controls are U+0080..U+009F: C2 80..C2 9F.
        const bool C1 = Byte == 0xC2 && At + 1 < Utf8.size() && static_cast<uint8_t>(Utf8[At + 1]) < 0xA0;
        if (Byte < 0x20 || Byte == 0x7F)
            Out += Escaped(Byte);
        else if (C1)
            Out += Escaped(Byte) + Escaped(static_cast<uint8_t>(Utf8[++At]));
        else
            Out += static_cast<char>(Byte);
    }
    return Out;
}

std::string PrintableLatin1(const std::string& Latin1)
{
    std::string Out;
    for (const char Character : Latin1) {
        const auto Byte = static_cast<uint8_t>(Character);
        if (Byte < 0x20 || (Byte >= 0x7F && Byte < 0xA0))
            Out += Escaped(Byte);
        else
            AppendUtf8(Out, Byte);
    }
    return Out;
}

std::string JsonString(const std::string& Utf8)
{
    std::string Out = "\"";
    for (size_t At = 0; At < Utf8.size();) {
        const size_t Length = SequenceLength(Utf8, At);
        // A stray byte shares the ASCII path: 0xE9 alone is written as C3 A9, so it is kept as a
        // character.
        if (Length == 1 || Length == 0)
            AppendJsonCharacter(Out, static_cast<uint8_t>(Utf8[At]));
        else
            Out.append(Utf8, At, Length);
        At += Length ? Length : 1;
    }
    return Out + "\"";
}

std::string JsonLatin1(const std::string& Latin1)
{
    std::string Out = "\"";
    for (const char Character : Latin1)
        AppendJsonCharacter(Out, static_cast<uint8_t>(Character));
    return Out + "\"";
}

std::string Latin1ToUtf8(const std::string& Latin1)
{
    std::string Out;
    for (const char Character : Latin1)
        AppendUtf8(Out, static_cast<uint8_t>(Character));
    return Out;
}

std::string Utf8ToLatin1(const std::string& Utf8)
{
    std::string Out;
    for (size_t At = 0; At < Utf8.size();) {
        const size_t Length = SequenceLength(Utf8, At);
        const auto Lead = static_cast<uint8_t>(Utf8[At]);
        // Leads C2 and C3 cover U+0080..U+00FF: C3 A9 gives 3 << 6 | 0x29 = 0xE9. A longer
        // sequence becomes a single '?', not one per byte.
        if (Length == 2 && Lead <= 0xC3)
            Out += static_cast<char>((Lead & 0x1F) << 6 | (static_cast<uint8_t>(Utf8[At + 1]) & 0x3F));
        else if (Length == 1)
            Out += static_cast<char>(Lead);
        else
            Out += '?';
        At += Length ? Length : 1;
    }
    return Out;
}
