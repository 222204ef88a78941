#include "Vs10xxPluginText.h"

#include "CSourceLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace {

constexpr std::string_view Punctuation = "{}[]=;,()*";

bool IsPunctuation(char C)
{
    return Punctuation.find(C) != std::string_view::npos;
}

struct TToken {
    std::string Text;
    size_t Line;
    bool Punctuation() const { return Text.size() == 1 && IsPunctuation(Text[0]); }
};

std::vector<TToken> Tokens(const std::vector<TSourceLine>& Lines)
{
    std::vector<TToken> Out;
    for (const TSourceLine& Line : Lines) {
        const std::string& Text = Line.Text;
        for (size_t I = 0; I < Text.size();) {
            const char C = Text[I];
            if (std::isspace(static_cast<unsigned char>(C))) {
                ++I;
            } else if (IsPunctuation(C)) {
                Out.push_back({std::string(1, C), Line.Number});
                ++I;
            } else {
                size_t End = I;
                while (End < Text.size() && !std::isspace(static_cast<unsigned char>(Text[End]))
                    && !IsPunctuation(Text[End]))
                    ++End;
                Out.push_back({Text.substr(I, End - I), Line.Number});
                I = End;
            }
        }
    }
    return Out;
}

std::string Where(const TToken& Token, size_t Word)
{
    return "line " + std::to_string(Token.Line) + ", word " + std::to_string(Word) + ": ";
}

uint16_t Word(const TToken& Token, size_t Number)
{
    const auto Value = CInteger(Token.Text);
    if (!Value) {
        const bool Octal
            = Token.Text.size() > 1 && Token.Text[0] == '0' && std::isdigit(static_cast<unsigned char>(Token.Text[1]));
        throw TSourceError(Where(Token, Number) + QuotedSourceText(Token.Text) + " is no number"
            + (Octal ? " (a leading 0 makes it octal, as in C, whose digits end at 7)" : ""));
    }
    if (*Value > 0xFFFF)
        throw TSourceError(Where(Token, Number) + Token.Text + " does not fit 16 bits");
    return static_cast<uint16_t>(*Value);
}

// Words between separators: in C commas, in a bare list commas or white
// space; two commas in a row leave a word out, which C refuses.
std::vector<uint16_t> Words(const std::vector<TToken>& Tokens, size_t First, size_t End, bool InC)
{
    std::vector<uint16_t> Out;
    bool AfterComma = false;
    for (size_t I = First; I < End; ++I) {
        if (Tokens[I].Text == ",") {
            if (AfterComma || Out.empty())
                throw TSourceError("line " + std::to_string(Tokens[I].Line) + ": a comma with no number before it");
            AfterComma = true;
            continue;
        }
        if (Tokens[I].Punctuation())
            throw TSourceError(Where(Tokens[I], Out.size() + 1) + QuotedSourceText(Tokens[I].Text) + " is no number");
        if (InC && !Out.empty() && !AfterComma)
            throw TSourceError(Where(Tokens[I], Out.size() + 1) + QuotedSourceText(Tokens[I].Text) + " follows "
                + QuotedSourceText(Tokens[I - 1].Text) + " with no comma between them, which C refuses");
        AfterComma = false;
        Out.push_back(Word(Tokens[I], Out.size() + 1));
    }
    return Out;
}

const std::array<std::string_view, 12> OtherTypes = {"char", "int8_t", "uint8_t", "u_int8", "long", "int32_t",
    "uint32_t", "u_int32", "int64_t", "uint64_t", "float", "double"};

// The declaration before "= {": its name, its element type checked, its size
// if it gives one.
struct TDeclaration {
    std::string Name;
    std::optional<uint64_t> Size;
};

TDeclaration Declared(const std::vector<TToken>& Tokens, size_t Begin, size_t Equals)
{
    // name [ size ] =
    size_t NameAt = Equals;
    std::optional<uint64_t> Size;
    if (Equals > Begin && Tokens[Equals - 1].Text == "]") {
        size_t OpenAt = Equals - 1;
        while (OpenAt > Begin && Tokens[OpenAt].Text != "[")
            --OpenAt;
        if (Tokens[OpenAt].Text != "[")
            throw TSourceError("line " + std::to_string(Tokens[Equals].Line) + ": a \"]\" that closes no \"[\"");
        if (Equals - OpenAt == 3)
            Size = CInteger(Tokens[OpenAt + 1].Text);
        NameAt = OpenAt;
    }
    constexpr std::array<std::string_view, 10> Keywords
        = {"auto", "const", "extern", "int", "register", "short", "signed", "static", "unsigned", "volatile"};
    if (NameAt == Begin || Tokens[NameAt - 1].Punctuation()
        || std::find(Keywords.begin(), Keywords.end(), Tokens[NameAt - 1].Text) != Keywords.end())
        throw TSourceError("line " + std::to_string(Tokens[Equals].Line) + ": an array with no name before its \"=\"");
    const std::string& Name = Tokens[NameAt - 1].Text;
    const bool Identifier = (std::isalpha(static_cast<unsigned char>(Name[0])) || Name[0] == '_')
        && std::all_of(
            Name.begin(), Name.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
    if (!Identifier)
        throw TSourceError("line " + std::to_string(Tokens[NameAt - 1].Line) + ": " + QuotedSourceText(Name)
            + " is no name for an array");
    for (size_t I = Begin; I + 1 < NameAt; ++I)
        if (std::find(OtherTypes.begin(), OtherTypes.end(), Tokens[I].Text) != OtherTypes.end())
            throw TSourceError("line " + std::to_string(Tokens[I].Line) + ": the array " + Name + " holds "
                + Tokens[I].Text + ", where a plugin's words are 16-bit");
    return {Name, Size};
}

} // namespace

TPluginText ReadPluginText(std::string_view Text)
{
    const std::vector<TToken> All = Tokens(CompiledLines(Text));
    TPluginText Read;
    const bool Braces = std::any_of(All.begin(), All.end(), [](const TToken& Token) { return Token.Text == "{"; });
    if (!Braces) {
        Read.Arrays.push_back({"", Words(All, 0, All.size(), false)});
        return Read;
    }
    Read.CSource = true;
    size_t Declaration = 0; // where the declaration under way began
    int Depth = 0; // of [ and ( in a declaration
    for (size_t I = 0; I < All.size(); ++I) {
        const TToken& Token = All[I];
        if (Token.Text == "[" || Token.Text == "(")
            ++Depth;
        else if (Token.Text == "]" || Token.Text == ")")
            Depth = std::max(0, Depth - 1);
        if (Token.Text == ";") {
            Declaration = I + 1;
            continue;
        }
        if (Token.Text == "}")
            throw TSourceError("line " + std::to_string(Token.Line) + ": a \"}\" that closes no array");
        if (Token.Text != "{") {
            if (Depth == 0 && CInteger(Token.Text))
                throw TSourceError("line " + std::to_string(Token.Line) + ": " + QuotedSourceText(Token.Text)
                    + " stands outside any array");
            continue;
        }
        TPluginArray Array;
        std::optional<uint64_t> Size;
        if (I > Declaration && All[I - 1].Text == "=") {
            const TDeclaration Found = Declared(All, Declaration, I - 1);
            Array.Name = Found.Name;
            Size = Found.Size;
        } else if (I != Declaration) {
            throw TSourceError("line " + std::to_string(Token.Line)
                + ": a brace that opens no array (a plugin file holds words, not code)");
        }
        const std::string Named = Array.Name.empty() ? "the plugin vector" : "the array " + Array.Name;
        size_t Close = I + 1;
        while (Close < All.size() && All[Close].Text != "}") {
            if (All[Close].Text == "{")
                throw TSourceError("line " + std::to_string(All[Close].Line) + ": " + Named + " holds braces within");
            ++Close;
        }
        if (Close == All.size())
            throw TSourceError(Named + " has no closing brace");
        Array.Words = Words(All, I + 1, Close, true);
        if (Size && *Size != Array.Words.size())
            throw TSourceError(Named + " is declared with " + std::to_string(*Size) + " words and holds "
                + std::to_string(Array.Words.size()) + ": part of it is missing, or its size is wrong");
        Read.Arrays.push_back(std::move(Array));
        I = Close;
        Declaration = Close + 1;
        if (Close + 1 < All.size() && All[Close + 1].Text != ";" && All[Close + 1].Text != ",")
            throw TSourceError("line " + std::to_string(All[Close + 1].Line) + ": "
                + QuotedSourceText(All[Close + 1].Text) + " follows " + Named + " where C has a \";\"");
    }
    return Read;
}
