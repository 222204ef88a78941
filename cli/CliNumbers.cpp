#include "CliNumbers.h"

#include "CliRun.h"

#include <cctype>
#include <cstdio>

namespace {

std::optional<uint64_t> Digits(const std::string& Text, unsigned Base)
{
    if (Text.empty())
        return std::nullopt;
    uint64_t Value = 0;
    for (const char Character : Text) {
        const int Digit = std::isdigit(static_cast<unsigned char>(Character)) ? Character - '0'
            : Base == 16 && std::isxdigit(static_cast<unsigned char>(Character))
            ? std::tolower(static_cast<unsigned char>(Character)) - 'a' + 10
            : -1;
        if (Digit < 0 || Value > (UINT64_MAX - unsigned(Digit)) / Base)
            return std::nullopt;
        Value = Value * Base + unsigned(Digit);
    }
    return Value;
}

std::string Shown(uint64_t Value, TNumberKind Kind)
{
    return Kind == TNumberKind::Address && Value >= 0x10000 ? HexAddress(Value) : std::to_string(Value);
}

} // namespace

std::optional<uint64_t> NumberOf(const std::string& Word)
{
    const bool Hex = Word.size() > 2 && Word[0] == '0' && (Word[1] == 'x' || Word[1] == 'X');
    return Hex ? Digits(Word.substr(2), 16) : Digits(Word, 10);
}

uint64_t ParseNumber(const std::string& What, const std::string& Word, uint64_t Least, uint64_t Most, TNumberKind Kind)
{
    const auto Value = NumberOf(Word);
    if (!Value || *Value < Least || *Value > Most)
        throw TUsageError(What + " is a number from " + Shown(Least, Kind) + " to " + Shown(Most, Kind)
            + " (decimal, or hexadecimal after 0x), not '" + Word + "'");
    return *Value;
}

CLI::Option* AddNumber(CLI::App& App, const std::string& Name, std::optional<uint64_t>& Target, uint64_t Least,
    uint64_t Most, const std::string& Help, TNumberKind Kind)
{
    return App
        .add_option_function<std::string>(
            Name,
            [&Target, Name, Least, Most, Kind](
                const std::string& Word) { Target = ParseNumber(Name, Word, Least, Most, Kind); },
            Help)
        ->type_name(Shown(Least, Kind) + ".." + Shown(Most, Kind));
}
