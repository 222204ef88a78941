#include "VcdReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr size_t ChunkBytes = 1u << 20;

bool IsSpace(char C)
{
    return C == ' ' || C == '\n' || C == '\t' || C == '\r' || C == '\f' || C == '\v';
}

bool IsBit(char C)
{
    return C == '0' || C == '1' || C == 'x' || C == 'X' || C == 'z' || C == 'Z';
}

char LowerBit(char C)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

// The token shown in a message: printable and short.
std::string Shown(std::string_view Token)
{
    std::string Text;
    for (char C : Token.substr(0, 40))
        Text += (C >= 0x20 && C < 0x7F) ? C : '?';
    return Token.size() > 40 ? Text + "..." : Text;
}

bool ParseUnsigned(std::string_view Text, uint64_t& Value)
{
    if (Text.empty())
        return false;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size();
}

bool ParseInt(std::string_view Text, int& Value)
{
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && Error == std::errc() && End == Text.data() + Text.size();
}

// "[7:0]" or "[3]".
bool ParseRange(std::string_view Text, int& Msb, int& Lsb)
{
    if (Text.size() < 3 || Text.front() != '[' || Text.back() != ']')
        return false;
    Text = Text.substr(1, Text.size() - 2);
    const size_t Colon = Text.find(':');
    if (Colon == std::string_view::npos)
        return ParseInt(Text, Msb) && ParseInt(Text, Lsb);
    return ParseInt(Text.substr(0, Colon), Msb) && ParseInt(Text.substr(Colon + 1), Lsb);
}

} // namespace

std::string TVcdHeader::Scoped(const TVcdSignal& Signal) const
{
    std::vector<size_t> Path;
    for (size_t At = Signal.Scope; At != TVcdSignal::NoScope; At = Scopes[At].Parent)
        Path.push_back(At);
    std::string Text;
    for (auto At = Path.rbegin(); At != Path.rend(); ++At)
        Text += Scopes[*At].Name + ".";
    return Text + Signal.Name;
}

int TVcdSignal::PositionOf(int Index) const
{
    if (Index < std::min(Msb, Lsb) || Index > std::max(Msb, Lsb))
        return -1;
    const int64_t Position = Msb >= Lsb ? int64_t(Index) - Lsb : int64_t(Lsb) - Index;
    return Position < int64_t(Width) ? static_cast<int>(Position) : -1;
}

TVcdReader::TVcdReader(TCaptureSource Source)
    : Source(std::move(Source))
    , Buffer(ChunkBytes)
{
}

void TVcdReader::Fail(const std::string& What) const
{
    throw TCaptureError(TokenLine, What);
}

bool TVcdReader::Refill()
{
    if (SourceEnded)
        return false;
    Begin = 0;
    End = Source(Buffer.data(), Buffer.size());
    SourceEnded = End == 0;
    return !SourceEnded;
}

// Tokens are runs of non-blank characters; the view lasts until the next call.
bool TVcdReader::NextToken(std::string_view& Token)
{
    for (;;) {
        while (Begin < End && IsSpace(Buffer[Begin]))
            LineCount += Buffer[Begin++] == '\n';
        if (Begin < End)
            break;
        if (!Refill())
            return false;
    }
    TokenLine = LineCount;
    const size_t Start = Begin;
    while (Begin < End && !IsSpace(Buffer[Begin]))
        ++Begin;
    if (Begin < End) {
        Token = std::string_view(Buffer.data() + Start, Begin - Start);
        return true;
    }
    // The token runs on into the next chunk. One the file ends in, with no
    // line end after it, is the last line cut short.
    Carry.assign(Buffer.data() + Start, Begin - Start);
    bool Whole = false;
    while (!Whole && Refill()) {
        while (Begin < End && !IsSpace(Buffer[Begin]))
            Carry += Buffer[Begin++];
        Whole = Begin < End;
        if (Carry.size() > MostTokenBytes)
            Fail("a word of more than " + std::to_string(MostTokenBytes) + " characters, '" + Shown(Carry)
                + "': this is no VCD text");
    }
    if (!Whole)
        Fail("the capture is cut short in this line, after '" + Shown(Carry) + "'");
    Token = Carry;
    return true;
}

std::string_view TVcdReader::Expect(const char* What)
{
    std::string_view Token;
    if (!NextToken(Token)) {
        TokenLine = LineCount;
        Fail(std::string("the file ends where ") + What + " was expected");
    }
    return Token;
}

// The words of a definition up to its $end, joined by spaces.
std::string TVcdReader::ReadUntilEnd(const char* Keyword)
{
    std::string Words;
    for (;;) {
        const std::string_view Token = Expect((std::string("the $end of ") + Keyword).c_str());
        if (Token == "$end")
            return Words;
        if (!Words.empty())
            Words += ' ';
        Words += Token;
        if (Words.size() > MostScopedNameBytes)
            Fail(std::string("a ") + Keyword + " of more than " + std::to_string(MostScopedNameBytes)
                + " characters before its $end");
    }
}

void TVcdReader::SkipUntilEnd(std::string_view Keyword)
{
    const std::string Name(Keyword);
    for (;;)
        if (Expect(("the $end of " + Name).c_str()) == "$end")
            return;
}

void TVcdReader::ReadTimescale()
{
    std::string Text = ReadUntilEnd("$timescale");
    std::erase(Text, ' ');
    const size_t Digits = Text.find_first_not_of("0123456789");
    static const struct {
        const char* Unit;
        uint64_t Fs;
    } Units[] = {{"s", 1'000'000'000'000'000}, {"ms", 1'000'000'000'000}, {"us", 1'000'000'000}, {"ns", 1'000'000},
        {"ps", 1'000}, {"fs", 1}};
    uint64_t Count = 0;
    if (Digits != std::string::npos && ParseUnsigned(std::string_view(Text).substr(0, Digits), Count)
        && (Count == 1 || Count == 10 || Count == 100)) {
        const std::string Unit = Text.substr(Digits);
        for (const auto& Known : Units)
            if (Unit == Known.Unit) {
                Defined.FsPerUnit = Count * Known.Fs;
                return;
            }
    }
    Fail("the timescale '" + Shown(Text) + "' is not 1, 10 or 100 of s, ms, us, ns, ps or fs");
}

// $var wire 8 # data [7:0] $end: the range may also be written onto the name.
void TVcdReader::ReadVariable()
{
    std::vector<std::string> Words;
    for (;;) {
        const std::string_view Token = Expect("the $end of $var");
        if (Token == "$end")
            break;
        if (Words.size() == 5)
            Fail("a $var needs a type, a width, an identifier and a name, and has more before its $end");
        Words.emplace_back(Token);
    }
    if (Words.size() < 4)
        Fail("a $var needs a type, a width, an identifier and a name");
    if (Defined.Signals.size() == MostCaptureSignals)
        Fail("more than " + std::to_string(MostCaptureSignals) + " signals: no capture of a board has so many");
    TVcdSignal Signal;
    uint64_t Width = 0;
    if (!ParseUnsigned(Words[1], Width) || Width == 0 || Width > 65536)
        Fail("the width '" + Shown(Words[1]) + "' of " + Shown(Words[3]) + " is not a number from 1 to 65536");
    Signal.Width = static_cast<unsigned>(Width);
    Signal.Id = Words[2];
    Signal.Name = Words[3];
    std::string Range = Words.size() == 5 ? Words[4] : std::string();
    if (Range.empty() && Signal.Name.back() == ']' && Signal.Name.find('[') != std::string::npos) {
        Range = Signal.Name.substr(Signal.Name.find('['));
        Signal.Name.erase(Signal.Name.find('['));
    }
    Signal.Msb = static_cast<int>(Width) - 1;
    Signal.Lsb = 0;
    if (!Range.empty()) {
        if (!ParseRange(Range, Signal.Msb, Signal.Lsb))
            Fail("the range '" + Shown(Range) + "' of " + Shown(Signal.Name) + " is not [MSB:LSB] or [BIT]");
        Signal.HasRange = true;
        // A single bit of a wider vector keeps its own index.
        if (Signal.Msb != Signal.Lsb && uint64_t(std::abs(int64_t(Signal.Msb) - Signal.Lsb)) + 1 != Width)
            Fail("the range " + Shown(Range) + " of " + Shown(Signal.Name) + " does not hold " + std::to_string(Width)
                + " bits");
    }
    Signal.Scope = OpenScopes.empty() ? TVcdSignal::NoScope : OpenScopes.back();
    if ((PathBytes.empty() ? 0 : PathBytes.back() + 1) + Signal.Name.size() > MostScopedNameBytes)
        Fail("the name of " + Shown(Signal.Name) + " in its scopes is longer than "
            + std::to_string(MostScopedNameBytes) + " characters");
    Ids[Signal.Id].push_back(Defined.Signals.size());
    Defined.Signals.push_back(std::move(Signal));
}

// Scopes are kept once each, with their parent: a deep nesting costs what
// its declarations cost, not that again for every signal in it.
void TVcdReader::OpenScope(const std::string& Words)
{
    const size_t Space = Words.find(' ');
    if (Space == std::string::npos)
        Fail("a $scope needs a type and a name");
    if (OpenScopes.size() == MostScopeDepth)
        Fail("scopes nested more than " + std::to_string(MostScopeDepth) + " deep");
    const std::string Name = Words.substr(Space + 1);
    const size_t Path = (PathBytes.empty() ? 0 : PathBytes.back() + 1) + Name.size();
    if (Path > MostScopedNameBytes)
        Fail("the scope " + Shown(Name) + " makes a path longer than " + std::to_string(MostScopedNameBytes)
            + " characters");
    Defined.Scopes.push_back({OpenScopes.empty() ? TVcdSignal::NoScope : OpenScopes.back(), Name});
    OpenScopes.push_back(Defined.Scopes.size() - 1);
    PathBytes.push_back(Path);
}

const TVcdHeader& TVcdReader::ReadHeader()
{
    for (;;) {
        std::string_view Token;
        if (!NextToken(Token)) {
            TokenLine = LineCount;
            Fail("the file ends before $enddefinitions");
        }
        if (Token == "$enddefinitions") {
            SkipUntilEnd("$enddefinitions");
            Defined.EndLine = TokenLine;
            return Defined;
        }
        if (Token == "$timescale") {
            ReadTimescale();
        } else if (Token == "$scope") {
            OpenScope(ReadUntilEnd("$scope"));
        } else if (Token == "$upscope") {
            if (OpenScopes.empty())
                Fail("$upscope outside any $scope");
            OpenScopes.pop_back();
            PathBytes.pop_back();
            SkipUntilEnd("$upscope");
        } else if (Token == "$var") {
            ReadVariable();
        } else if (Token.size() > 1 && Token.front() == '$') {
            SkipUntilEnd(Token);
        } else {
            Fail("expected a definition ($var, $scope, $timescale, ...), found '" + Shown(Token) + "'");
        }
    }
}

void TVcdReader::TakeTime(std::string_view Token)
{
    uint64_t Units = 0;
    if (!ParseUnsigned(Token.substr(1), Units))
        Fail("the time '" + Shown(Token) + "' is not a whole number");
    if (SeenTime && Units < NowUnits)
        Fail("time goes backwards: " + Shown(Token) + " after #" + std::to_string(NowUnits));
    const unsigned __int128 Fs = static_cast<unsigned __int128>(Units) * Defined.FsPerUnit;
    const unsigned __int128 Ns = Fs / 1'000'000;
    if (Ns > UINT64_MAX)
        Fail("the time " + Shown(Token) + " is past what a capture can span");
    SeenTime = true;
    NowUnits = Units;
    Now = static_cast<uint64_t>(Ns);
}

size_t TVcdReader::SignalOf(std::string_view Id)
{
    const auto Found = Ids.find(Id);
    if (Found == Ids.end())
        Fail("unknown identifier '" + Shown(Id) + "' (not declared by a $var)");
    Pending.assign(Found->second.rbegin(), Found->second.rend() - 1);
    return Found->second.front();
}

TVcdReader::TEvent TVcdReader::Next()
{
    if (!Pending.empty()) {
        ChangedSignal = Pending.back();
        Pending.pop_back();
        return TEvent::Change;
    }
    for (;;) {
        std::string_view Token;
        if (!NextToken(Token))
            return TEvent::End;
        const char First = Token.front();
        if (First == '#') {
            TakeTime(Token);
            return TEvent::Time;
        }
        if (IsBit(First)) {
            if (Token.size() == 1)
                Fail("the value '" + Shown(Token) + "' names no signal");
            ChangedValue.assign(1, LowerBit(First));
            ChangedSignal = SignalOf(Token.substr(1));
            return TEvent::Change;
        }
        if (First == 'b' || First == 'B') {
            ChangedValue.clear();
            for (char C : Token.substr(1)) {
                if (!IsBit(C))
                    Fail("the vector value '" + Shown(Token) + "' holds other than 0, 1, x and z");
                ChangedValue += LowerBit(C);
            }
            if (ChangedValue.empty())
                Fail("the vector value 'b' has no bits");
            ChangedSignal = SignalOf(Expect("an identifier"));
            return TEvent::Change;
        }
        if (First == 'r' || First == 'R' || First == 's' || First == 'S') {
            ChangedValue.clear();
            ChangedSignal = SignalOf(Expect("an identifier"));
            return TEvent::Change;
        }
        if (Token == "$comment") {
            SkipUntilEnd(Token);
            continue;
        }
        if (Token == "$dumpvars" || Token == "$dumpall" || Token == "$dumpon" || Token == "$dumpoff" || Token == "$end")
            continue;
        Fail("expected a time, a value change or $dumpvars, found '" + Shown(Token) + "'");
    }
}
