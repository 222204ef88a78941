#include "CSourceLines.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace {

std::string At(size_t Line)
{
    return "line " + std::to_string(Line) + ": ";
}

bool IsIdentifierStart(char C)
{
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}

bool IsIdentifierPart(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

// Comments become spaces (their line ends kept, so lines keep their numbers);
// a quote in the code is followed to its end so that "/*" in it opens none.
std::string WithoutComments(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    size_t Line = 1;
    for (size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '*') {
            const size_t Opened = Line;
            const size_t End = Text.find("*/", I + 2);
            if (End == std::string_view::npos)
                throw TSourceError(At(Opened) + "a comment opened here is never closed");
            Out += ' ';
            for (size_t J = I; J < End; ++J)
                if (Text[J] == '\n') {
                    Out += '\n';
                    ++Line;
                }
            I = End + 1;
        } else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '/') {
            while (I + 1 < Text.size() && Text[I + 1] != '\n')
                ++I;
            Out += ' ';
        } else if (C == '"' || C == '\'') {
            Out += C;
            for (++I; I < Text.size() && Text[I] != C && Text[I] != '\n'; ++I) {
                Out += Text[I];
                if (Text[I] == '\\' && I + 1 < Text.size() && Text[I + 1] != '\n')
                    Out += Text[++I];
            }
            if (I < Text.size()) {
                Out += Text[I];
                Line += Text[I] == '\n';
            }
        } else {
            Out += C;
            Line += C == '\n';
        }
    }
    return Out;
}

// Physical lines joined where one ends in a backslash.
std::vector<TSourceLine> LogicalLines(const std::string& Text)
{
    std::vector<TSourceLine> Lines;
    bool Continued = false;
    size_t Number = 0;
    for (size_t Start = 0; Start <= Text.size();) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        ++Number;
        std::string Piece = Text.substr(Start, End - Start);
        if (!Piece.empty() && Piece.back() == '\r')
            Piece.pop_back();
        const bool Splices = !Piece.empty() && Piece.back() == '\\';
        if (Splices)
            Piece.pop_back();
        if (Continued)
            Lines.back().Text += Piece;
        else
            Lines.push_back({Piece, Number});
        Continued = Splices;
        Start = End + 1;
    }
    return Lines;
}

std::string_view Trimmed(std::string_view Text)
{
    const size_t First = Text.find_first_not_of(" \t\f\v");
    if (First == std::string_view::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t\f\v") - First + 1);
}

std::string_view Identifier(std::string_view Text)
{
    size_t End = 0;
    if (!Text.empty() && IsIdentifierStart(Text[0]))
        while (End < Text.size() && IsIdentifierPart(Text[End]))
            ++End;
    return Text.substr(0, End);
}

// #if's expressions as data files use them: numbers, names, defined, !, &&,
// || and parentheses.
class TCondition {
public:
    TCondition(std::string_view Text, const std::map<std::string, std::string, std::less<>>& Defined, size_t Line)
        : Text(Text)
        , Defined(Defined)
        , Line(Line)
    {
    }
    bool Value()
    {
        const uint64_t Result = Or();
        Skip();
        if (Position != Text.size())
            Beyond();
        return Result != 0;
    }

private:
    [[noreturn]] void Beyond() const
    {
        throw TSourceError(At(Line) + "#if " + QuotedSourceText(Trimmed(Text))
            + " asks more than numbers, defined, !, && and ||, which is all a plugin file needs");
    }
    void Skip()
    {
        while (Position < Text.size() && std::isspace(static_cast<unsigned char>(Text[Position])))
            ++Position;
    }
    bool Take(std::string_view Token)
    {
        Skip();
        if (Text.substr(Position, Token.size()) != Token)
            return false;
        Position += Token.size();
        return true;
    }
    uint64_t Or()
    {
        uint64_t Result = And();
        while (Take("||"))
            Result = (And() != 0) | (Result != 0);
        return Result;
    }
    uint64_t And()
    {
        uint64_t Result = Unary();
        while (Take("&&"))
            Result = (Unary() != 0) & (Result != 0);
        return Result;
    }
    uint64_t Unary()
    {
        if (Take("!"))
            return Unary() == 0;
        if (Take("(")) {
            const uint64_t Result = Or();
            if (!Take(")"))
                Beyond();
            return Result;
        }
        Skip();
        const std::string_view Name = Identifier(Text.substr(Position));
        if (Name == "defined") {
            Position += Name.size();
            const bool Parenthesised = Take("(");
            Skip();
            const std::string_view Asked = Identifier(Text.substr(Position));
            if (Asked.empty())
                Beyond();
            Position += Asked.size();
            if (Parenthesised && !Take(")"))
                Beyond();
            return Defined.find(Asked) != Defined.end();
        }
        if (!Name.empty()) {
            Position += Name.size();
            const auto Found = Defined.find(Name);
            if (Found == Defined.end())
                return 0; // C takes an unknown name as 0
            const auto Number = CInteger(Found->second);
            if (!Number)
                Beyond();
            return *Number;
        }
        size_t End = Position;
        while (End < Text.size() && IsIdentifierPart(Text[End]))
            ++End;
        const auto Number = CInteger(Text.substr(Position, End - Position));
        if (!Number)
            Beyond();
        Position = End;
        return *Number;
    }

    std::string_view Text;
    const std::map<std::string, std::string, std::less<>>& Defined;
    size_t Line;
    size_t Position = 0;
};

struct TBranch {
    bool ParentActive;
    bool Taking;
    bool Taken;
    bool SeenElse;
    size_t Line;
};

} // namespace

std::vector<TSourceLine> CompiledLines(std::string_view Source)
{
    if (Source.substr(0, 3) == "\xEF\xBB\xBF")
        Source.remove_prefix(3);
    std::vector<TSourceLine> Kept;
    std::vector<TBranch> Branches;
    std::map<std::string, std::string, std::less<>> Defined;
    const auto Active
        = [&Branches] { return Branches.empty() || (Branches.back().ParentActive && Branches.back().Taking); };
    for (TSourceLine& Line : LogicalLines(WithoutComments(Source))) {
        const std::string_view Text = Trimmed(Line.Text);
        if (Text.empty() || Text[0] != '#') {
            if (Active())
                Kept.push_back(std::move(Line));
            continue;
        }
        const std::string_view Rest = Trimmed(Text.substr(1));
        const std::string_view Directive = Identifier(Rest);
        const std::string_view Argument = Trimmed(Rest.substr(Directive.size()));
        const std::string Said = At(Line.Number) + "#" + std::string(Directive);
        const auto Condition = [&] {
            if (Directive == "ifdef" || Directive == "ifndef") {
                const std::string_view Name = Identifier(Argument);
                if (Name.empty())
                    throw TSourceError(Said + " names no macro");
                return (Defined.find(Name) != Defined.end()) == (Directive == "ifdef");
            }
            return TCondition(Argument, Defined, Line.Number).Value();
        };
        if (Directive == "if" || Directive == "ifdef" || Directive == "ifndef") {
            const bool Parent = Active();
            const bool Taking = Parent && Condition();
            Branches.push_back({Parent, Taking, Taking, false, Line.Number});
        } else if (Directive == "elif" || Directive == "else") {
            if (Branches.empty() || Branches.back().SeenElse)
                throw TSourceError(Said + " follows no #if");
            TBranch& Branch = Branches.back();
            Branch.Taking = !Branch.Taken && Branch.ParentActive && (Directive == "else" || Condition());
            Branch.Taken = Branch.Taken || Branch.Taking;
            Branch.SeenElse = Directive == "else";
        } else if (Directive == "endif") {
            if (Branches.empty())
                throw TSourceError(Said + " closes no #if");
            Branches.pop_back();
        } else if (!Active() || Directive.empty() || Directive == "pragma" || Directive == "line"
            || Directive == "warning" || Directive == "ident") {
            // Skipped text, or nothing the words depend on.
        } else if (Directive == "define" || Directive == "undef") {
            const std::string_view Name = Identifier(Argument);
            if (Name.empty())
                throw TSourceError(Said + " names no macro");
            if (Directive == "undef")
                Defined.erase(std::string(Name));
            else
                Defined[std::string(Name)] = std::string(Trimmed(Argument.substr(Name.size())));
        } else if (Directive == "include") {
            throw TSourceError(Said + " " + QuotedSourceText(Argument)
                + ": other files are not read; give the file that holds the array");
        } else if (Directive == "error") {
            throw TSourceError(Said + " " + QuotedSourceText(Argument) + ": the file refuses to be compiled");
        } else {
            throw TSourceError(
                At(Line.Number) + QuotedSourceText("#" + std::string(Directive)) + " is no directive of C");
        }
    }
    if (!Branches.empty())
        throw TSourceError(At(Branches.back().Line) + "this #if is never closed by an #endif");
    return Kept;
}

std::optional<uint64_t> CInteger(std::string_view Text)
{
    // The suffix first: u, l or ll (one case), u before or after the l's.
    size_t End = Text.size();
    while (End > 0 && Text.size() - End < 3 && std::string_view("uUlL").find(Text[End - 1]) != std::string_view::npos)
        --End;
    const std::string_view Suffix = Text.substr(End);
    std::string Lower;
    for (const char C : Suffix)
        Lower += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    const size_t Ls = Lower.find("ll");
    const bool KnownSuffix = Lower.empty() || Lower == "u" || Lower == "l" || Lower == "ll" || Lower == "ul"
        || Lower == "ull" || Lower == "lu" || Lower == "llu";
    if (!KnownSuffix || (Ls != std::string::npos && Suffix[Ls] != Suffix[Ls + 1]))
        return std::nullopt;
    const std::string_view Digits = Text.substr(0, End);
    unsigned Base = 10;
    size_t First = 0;
    if (Digits.size() > 2 && Digits[0] == '0' && (Digits[1] == 'x' || Digits[1] == 'X')) {
        Base = 16;
        First = 2;
    } else if (Digits.size() > 2 && Digits[0] == '0' && (Digits[1] == 'b' || Digits[1] == 'B')) {
        Base = 2;
        First = 2;
    } else if (Digits.size() > 1 && Digits[0] == '0') {
        Base = 8;
        First = 1;
    }
    if (First >= Digits.size())
        return std::nullopt;
    uint64_t Value = 0;
    for (size_t I = First; I < Digits.size(); ++I) {
        const auto C = static_cast<unsigned char>(Digits[I]);
        const unsigned Digit = std::isdigit(C) ? C - '0' : std::isxdigit(C) ? std::tolower(C) - 'a' + 10 : 99;
        if (Digit >= Base)
            return std::nullopt;
        Value = Value > (UINT64_MAX - Digit) / Base ? UINT64_MAX : Value * Base + Digit;
    }
    return Value;
}

std::string QuotedSourceText(std::string_view Text)
{
    std::string Out = "\"";
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte >= 0x20 && Byte < 0x7F && C != '"' && C != '\\') {
            Out += C;
        } else {
            char Escaped[8];
            std::snprintf(Escaped, sizeof Escaped, "\\x%02X", Byte);
            Out += Escaped;
        }
    }
    return Out + "\"";
}
