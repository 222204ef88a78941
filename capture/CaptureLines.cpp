#include "CaptureLines.h"

#include <algorithm>
#include <cctype>

namespace {

const std::array<std::vector<std::string>, Line::Count> Common = {{
    {"SCL", "SCLK", "SCK", "CLK"},
    {"SI", "MOSI", "SDI", "DI", "SIO0", "IO0", "SDIN", "DIN"},
    {"RES", "RST", "RESET"},
    {"CE", "CS", "SCE", "XCS"},
    {"DC", "D/C", "A0", "RS", "BSYNC"},
    {"SO", "MISO", "SDO", "DO", "SIO1", "IO1", "DOUT"},
    {"DREQ"},
}};

// Chip enable and reset act when low whatever their names say.
bool ActiveLow(unsigned Which)
{
    return Which == Line::CE || Which == Line::RES;
}

std::string Upper(std::string Text)
{
    std::ranges::transform(Text, Text.begin(), [](unsigned char C) { return char(std::toupper(C)); });
    return Text;
}

// A signal name with an optional bit: "top.data[3]" is "top.data" and 3.
struct TNamed {
    std::string Name;
    std::optional<int> Bit;
};

TNamed SplitBit(const std::string& Text)
{
    const size_t Open = Text.rfind('[');
    if (Open == std::string::npos || Text.back() != ']' || Open + 2 > Text.size() - 1)
        return {Text, std::nullopt};
    const std::string Digits = Text.substr(Open + 1, Text.size() - Open - 2);
    if (!std::ranges::all_of(Digits, [](unsigned char C) { return std::isdigit(C); }) || Digits.size() > 9)
        return {Text, std::nullopt};
    return {Text.substr(0, Open), std::stoi(Digits)};
}

// The signals and bits a name answers to: a whole scalar or a bit of a
// vector, by its own name or with its scope; exact matches before others in
// another case.
std::vector<TLineSource> Matching(const TVcdHeader& Header, const std::string& Wanted)
{
    const TNamed Named = SplitBit(Wanted);
    std::vector<TLineSource> Exact;
    std::vector<TLineSource> AnyCase;
    for (size_t I = 0; I < Header.Signals.size(); ++I) {
        const TVcdSignal& Signal = Header.Signals[I];
        const std::string Scoped = Header.Scoped(Signal);
        // A one-bit signal declared as bit N of a bus is named by "name[N]".
        int Position = 0;
        if (Named.Bit) {
            Position = Signal.PositionOf(*Named.Bit);
            if (Position < 0 || (Signal.Width == 1 && !Signal.HasRange))
                continue;
        } else if (Signal.Width != 1) {
            continue;
        }
        const std::string Label = Named.Bit ? Scoped + "[" + std::to_string(*Named.Bit) + "]" : Scoped;
        if (Named.Name == Signal.Name || Named.Name == Scoped)
            Exact.push_back({I, Position, false, Label});
        else if (Upper(Named.Name) == Upper(Signal.Name) || Upper(Named.Name) == Upper(Scoped))
            AnyCase.push_back({I, Position, false, Label});
    }
    return Exact.empty() ? AnyCase : Exact;
}

bool IsUpper(char C)
{
    return C >= 'A' && C <= 'Z';
}

enum class TNameMatch { None, Plain, ActiveLowMark };

// Name against a common name, any case: plainly, or with a mark of active
// low (CS#, /CS, ~CS, CS_N, and nCS or CSn with that small n).
TNameMatch MatchesCommon(const std::string& Name, const std::string& Common)
{
    const std::string Big = Upper(Name);
    if (Big == Common)
        return TNameMatch::Plain;
    const size_t Size = Name.size();
    if (Size < 2)
        return TNameMatch::None;
    const std::string WithoutFirst = Big.substr(1);
    const std::string WithoutLast = Big.substr(0, Size - 1);
    const bool Marked = ((Name[0] == '/' || Name[0] == '~') && WithoutFirst == Common)
        || (Name[0] == 'n' && IsUpper(Name[1]) && WithoutFirst == Common)
        || (Name.back() == '#' && WithoutLast == Common)
        || (Name.back() == 'n' && IsUpper(Name[Size - 2]) && WithoutLast == Common)
        || (Size > 2 && Big.ends_with("_N") && Big.substr(0, Size - 2) == Common);
    return Marked ? TNameMatch::ActiveLowMark : TNameMatch::None;
}

// The one-bit signals answering to one of a line's common names; a mark of
// active low inverts a line that is active high.
std::vector<TLineSource> AnsweringTo(const TVcdHeader& Header, unsigned Which)
{
    std::vector<TLineSource> Found;
    for (size_t I = 0; I < Header.Signals.size(); ++I) {
        const TVcdSignal& Signal = Header.Signals[I];
        if (Signal.Width != 1)
            continue;
        for (const std::string& Name : Common[Which]) {
            const TNameMatch Match = MatchesCommon(Signal.Name, Name);
            if (Match == TNameMatch::None)
                continue;
            const bool Inverted = Match == TNameMatch::ActiveLowMark && !ActiveLow(Which);
            const std::string Scoped = Header.Scoped(Signal);
            Found.push_back({I, 0, Inverted, (Inverted ? "!" : "") + Scoped});
            break;
        }
    }
    return Found;
}

std::string Labels(const std::vector<TLineSource>& Found)
{
    std::string Text;
    for (size_t I = 0; I < Found.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Found.size() ? " and " : ", ") + Found[I].Label;
    return Text;
}

} // namespace

std::optional<TLineChoice> ParseLineChoice(const std::string& Text, std::string& Error)
{
    const size_t Equals = Text.find('=');
    const std::string LineName = Upper(Text.substr(0, Equals));
    const auto Line = std::ranges::find(Line::Names, LineName);
    if (Equals == std::string::npos || Line == Line::Names.end()) {
        Error = "'" + Text + "' is not LINE=SIGNAL with LINE one of SCL, SI, RES, CE, DC, SO, DREQ";
        return std::nullopt;
    }
    TLineChoice Choice;
    Choice.Line = static_cast<unsigned>(Line - Line::Names.begin());
    Choice.Signal = Text.substr(Equals + 1);
    if (!Choice.Signal.empty() && Choice.Signal.front() == '!') {
        Choice.Inverted = true;
        Choice.Signal.erase(0, 1);
    }
    if (Choice.Signal.empty()) {
        Error = "'" + Text + "' names no signal";
        return std::nullopt;
    }
    return Choice;
}

std::string TCaptureLines::CommonNames(unsigned Which)
{
    const std::vector<std::string>& Names = Common[Which];
    std::string Text;
    for (size_t I = 0; I < Names.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Names.size() ? " or " : ", ") + Names[I];
    return Text;
}

TCaptureLines::TCaptureLines(const TVcdHeader& Header, const std::vector<TLineChoice>& Choices, uint8_t Required)
{
    const auto Fail = [&Header](const std::string& What) { throw TCaptureError(Header.EndLine, What); };
    for (const TLineChoice& Choice : Choices) {
        const std::string Given
            = std::string(Line::Names[Choice.Line]) + "=" + (Choice.Inverted ? "!" : "") + Choice.Signal;
        std::vector<TLineSource> Found = Matching(Header, Choice.Signal);
        if (Found.empty())
            Fail("--map " + Given + ": the capture has no one-bit signal or bit " + Choice.Signal);
        if (Found.size() > 1)
            Fail("--map " + Given + ": " + Choice.Signal + " could be " + Labels(Found) + "; name it with its scope");
        Found[0].Inverted = Choice.Inverted;
        if (Choice.Inverted)
            Found[0].Label = "!" + Found[0].Label;
        Sources[Choice.Line] = Found[0];
    }
    for (unsigned Which = 0; Which < Line::Count; ++Which) {
        if (Sources[Which])
            continue;
        const std::vector<TLineSource> Found = AnsweringTo(Header, Which);
        if (Found.size() > 1)
            Fail(std::string(Line::Names[Which]) + " could be " + Labels(Found) + "; choose with --map "
                + Line::Names[Which] + "=SIGNAL");
        if (!Found.empty())
            Sources[Which] = Found[0];
        else if (Line::Level(Required, Which))
            Fail(std::string("the capture has no signal for ") + Line::Names[Which] + " (looked for "
                + CommonNames(Which) + "); name one with --map " + Line::Names[Which] + "=SIGNAL");
    }
}
