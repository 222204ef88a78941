#include "Vs10xxPlugin.h"

#include "Vs10xxTransactions.h"

#include "files/InputStream.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

std::string Hex(uint64_t Value)
{
    static const char* const Digits = "0123456789ABCDEF";
    std::string Text;
    do {
        Text.insert(Text.begin(), Digits[Value & 15]);
        Value >>= 4;
    } while (Value);
    return "0x" + Text;
}

bool LooksLikeText(const std::vector<uint8_t>& Bytes)
{
    return std::find(Bytes.begin(), Bytes.end(), '{') != Bytes.end()
        && std::all_of(Bytes.begin(), Bytes.end(), [](uint8_t Byte) { return Byte >= 0x20 || std::isspace(Byte); });
}

// The C source with its comments blanked, so that numbers in them are no words.
std::string WithoutComments(std::string_view Text)
{
    std::string Out(Text);
    for (size_t At = 0; At < Out.size(); ++At) {
        if (Out.compare(At, 2, "/*") == 0) {
            const size_t End = Out.find("*/", At + 2);
            const size_t Stop = End == std::string::npos ? Out.size() : End + 2;
            std::fill(
                Out.begin() + static_cast<std::ptrdiff_t>(At), Out.begin() + static_cast<std::ptrdiff_t>(Stop), ' ');
        } else if (Out.compare(At, 2, "//") == 0) {
            const size_t End = Out.find('\n', At);
            std::fill(Out.begin() + static_cast<std::ptrdiff_t>(At),
                Out.begin() + static_cast<std::ptrdiff_t>(End == std::string::npos ? Out.size() : End), ' ');
        }
    }
    return Out;
}

std::vector<uint16_t> WordsOfText(const std::vector<uint8_t>& Bytes)
{
    const std::string Text
        = WithoutComments(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    const size_t Open = Text.find('{');
    const size_t Close = Text.find('}', Open);
    if (Close == std::string::npos)
        throw TPluginError("the plugin vector has no closing brace");
    std::vector<uint16_t> Words;
    size_t At = Open + 1;
    while (At < Close) {
        const size_t Start = Text.find_first_not_of(" \t\r\n,", At);
        if (Start >= Close)
            break;
        size_t End = Text.find_first_of(" \t\r\n,", Start);
        End = std::min(End, Close);
        std::string Token = Text.substr(Start, End - Start);
        // A suffix such as 0x1234U is C's, not the number's.
        while (!Token.empty()
            && (Token.back() == 'U' || Token.back() == 'u' || Token.back() == 'L' || Token.back() == 'l'))
            Token.pop_back();
        const bool IsHex = Token.size() > 2 && Token[0] == '0' && (Token[1] == 'x' || Token[1] == 'X');
        const std::string Digits = IsHex ? Token.substr(2) : Token;
        const bool Valid = !Digits.empty() && Digits.size() <= 8
            && std::all_of(
                Digits.begin(), Digits.end(), [IsHex](char C) { return IsHex ? std::isxdigit(C) : std::isdigit(C); });
        const std::string Where = "word " + std::to_string(Words.size() + 1);
        if (!Valid)
            throw TPluginError(Where + ": \"" + Text.substr(Start, End - Start) + "\" is no number");
        const uint64_t Value = std::stoull(Digits, nullptr, IsHex ? 16 : 10);
        if (Value > 0xFFFF)
            throw TPluginError(Where + ": " + Token + " does not fit 16 bits");
        Words.push_back(static_cast<uint16_t>(Value));
        At = End;
    }
    return Words;
}

std::vector<uint16_t> WordsOfBinary(const std::vector<uint8_t>& Bytes)
{
    if (Bytes.size() % 2 != 0)
        throw TPluginError(
            "an odd length of " + std::to_string(Bytes.size()) + " bytes: the binary form holds 16-bit words");
    std::vector<uint16_t> Words(Bytes.size() / 2);
    for (size_t I = 0; I < Words.size(); ++I)
        Words[I] = static_cast<uint16_t>(Bytes[2 * I] << 8 | Bytes[2 * I + 1]);
    return Words;
}

// Walks the records, throwing at the first damaged one.
void Walk(const std::vector<uint16_t>& Words,
    const std::function<void(size_t, uint8_t, uint16_t, uint16_t, const uint16_t*)>& Record)
{
    size_t At = 0;
    for (size_t Number = 1; At < Words.size(); ++Number) {
        const std::string Where = "record " + std::to_string(Number) + " (word " + std::to_string(At + 1) + ")";
        if (Words.size() - At < 2)
            throw TPluginError(Where + " is cut short: an address with no count");
        const uint16_t Address = Words[At];
        const uint16_t Count = Words[At + 1];
        if (Address > 0x0F)
            throw TPluginError(Where + " writes register " + Hex(Address) + ", which is no SCI register");
        const bool Repeat = (Count & 0x8000u) != 0;
        const size_t Needed = Repeat ? 1 : Count;
        if (Words.size() - At - 2 < Needed)
            throw TPluginError(Where + " needs " + std::to_string(Needed)
                + " words after its count; the file ends after " + std::to_string(Words.size() - At - 2));
        Record(Number, static_cast<uint8_t>(Address), static_cast<uint16_t>(Count & 0x7FFFu), Repeat, &Words[At + 2]);
        At += 2 + Needed;
    }
}

} // namespace

TVs10xxPlugin ReadVs10xxPlugin(const std::vector<uint8_t>& Bytes)
{
    TVs10xxPlugin Plugin;
    Plugin.Words = LooksLikeText(Bytes) ? WordsOfText(Bytes) : WordsOfBinary(Bytes);
    if (Plugin.Words.empty())
        throw TPluginError("the plugin holds no records");
    Walk(Plugin.Words, [&Plugin](size_t, uint8_t, uint16_t Count, uint16_t, const uint16_t*) {
        ++Plugin.Records;
        Plugin.Writes += Count;
    });
    return Plugin;
}

TVs10xxPlugin ReadVs10xxPluginFile(const std::string& Path)
{
    return ReadVs10xxPlugin(ReadWholeInput(Path, 1u << 20, "1 MiB"));
}

void ForEachPluginWrite(const TVs10xxPlugin& Plugin, const std::function<void(uint8_t, uint16_t)>& Write)
{
    Walk(Plugin.Words, [&Write](size_t, uint8_t Address, uint16_t Count, uint16_t Repeat, const uint16_t* Data) {
        for (uint16_t I = 0; I < Count; ++I)
            Write(Address, Repeat ? Data[0] : Data[I]);
    });
}

void LoadVs10xxPlugin(TSession& Session, const TVs10xxPlugin& Plugin, const std::function<void(size_t)>& Done)
{
    size_t Writes = 0;
    Walk(Plugin.Words, [&](size_t, uint8_t Address, uint16_t Count, uint16_t Repeat, const uint16_t* Data) {
        for (uint16_t I = 0; I < Count; ++I)
            Vs10xxWriteRegister(Session, Address, Repeat ? Data[0] : Data[I]);
        Writes += Count;
        if (Done)
            Done(Writes);
    });
}
