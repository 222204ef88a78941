#include "Vs10xxPlugin.h"

#include "CSourceLines.h"
#include "Vs10xxPluginText.h"
#include "Vs10xxTransactions.h"

#include "files/InputStream.h"

#include <algorithm>
#include <cctype>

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

using TRecord = std::function<bool(uint8_t Register, uint16_t Count, bool Repeat, const uint16_t* Data)>;

// Walks the records of one vector, throwing at the first damaged one; Record
// returns false to end the walk.
void Walk(const uint16_t* Words, size_t Size, const TRecord& Record)
{
    size_t At = 0;
    for (size_t Number = 1; At < Size; ++Number) {
        const std::string Where = "record " + std::to_string(Number) + " (word " + std::to_string(At + 1) + ")";
        if (Size - At < 2)
            throw TPluginError(Where + " is cut short: an address with no count");
        const uint16_t Address = Words[At];
        const uint16_t Count = Words[At + 1];
        if (Address > 0x0F)
            throw TPluginError(Where + " writes register " + Hex(Address) + ", which is no SCI register");
        const bool Repeat = (Count & 0x8000u) != 0;
        const size_t Needed = Repeat ? 1 : Count;
        if (Size - At - 2 < Needed)
            throw TPluginError(Where + " needs " + std::to_string(Needed)
                + " words after its count; the file ends after " + std::to_string(Size - At - 2));
        if (!Record(static_cast<uint8_t>(Address), static_cast<uint16_t>(Count & 0x7FFFu), Repeat, &Words[At + 2]))
            return;
        At += 2 + Needed;
    }
}

// Each vector checked on its own, as VLSI's loader takes each whole; the
// words kept one after the other.
void Tally(TVs10xxPlugin& Plugin, const std::vector<uint16_t>& Words, const std::string& Named)
{
    if (Words.empty())
        throw TPluginError((Named.empty() ? std::string("the plugin") : Named) + " holds no records");
    try {
        Walk(Words.data(), Words.size(), [&Plugin](uint8_t, uint16_t Count, bool, const uint16_t*) {
            ++Plugin.Records;
            Plugin.Writes += Count;
            return true;
        });
    } catch (const TPluginError& Damage) {
        throw TPluginError(Named.empty() ? Damage.what() : Named + ": " + Damage.what());
    }
    Plugin.Words.insert(Plugin.Words.end(), Words.begin(), Words.end());
}

void CheckBound(const TVs10xxPlugin& Plugin)
{
    if (Plugin.Writes > MostPluginWrites)
        throw TPluginError("it expands to " + std::to_string(Plugin.Writes) + " register writes, more than the "
            + std::to_string(MostPluginWrites)
            + " that fill the chip's whole WRAMADDR space (instruction words twice): no plugin needs that many");
}

std::string ArraysText(const TPluginText& Text)
{
    if (Text.Arrays.size() == 1 && Text.Arrays[0].Name.empty())
        return "C source, a vector of " + std::to_string(Text.Arrays[0].Words.size()) + " words";
    std::string Names;
    for (size_t I = 0; I < Text.Arrays.size(); ++I) {
        const TPluginArray& Array = Text.Arrays[I];
        Names += (I == 0                               ? ""
                         : I + 1 == Text.Arrays.size() ? " and "
                                                       : ", ")
            + (Array.Name.empty() ? std::string("a vector") : Array.Name) + "[" + std::to_string(Array.Words.size())
            + "]";
    }
    return Text.Arrays.size() == 1 ? "C source, the array " + Names
                                   : "C source, the arrays " + Names + ", loaded in that order";
}

TVs10xxPlugin FromText(std::string_view Source)
{
    TPluginText Text;
    try {
        Text = ReadPluginText(Source);
    } catch (const TSourceError& Damage) {
        throw TPluginError(Damage.what());
    }
    TVs10xxPlugin Plugin;
    Plugin.Form = Text.CSource ? TPluginForm::CSource : TPluginForm::NumberList;
    for (const TPluginArray& Array : Text.Arrays) {
        Tally(Plugin, Array.Words, Text.Arrays.size() > 1 ? "the array " + Array.Name : std::string());
        Plugin.Arrays.push_back(Array.Name);
    }
    Plugin.FormText = Text.CSource ? ArraysText(Text) : "a list of " + std::to_string(Plugin.Words.size()) + " numbers";
    CheckBound(Plugin);
    return Plugin;
}

TVs10xxPlugin FromBinary(const std::vector<uint8_t>& Bytes, bool HighFirst)
{
    std::vector<uint16_t> Words(Bytes.size() / 2);
    for (size_t I = 0; I < Words.size(); ++I)
        Words[I] = static_cast<uint16_t>(
            HighFirst ? Bytes[2 * I] << 8 | Bytes[2 * I + 1] : Bytes[2 * I + 1] << 8 | Bytes[2 * I]);
    TVs10xxPlugin Plugin;
    Plugin.Form = HighFirst ? TPluginForm::BinaryHighFirst : TPluginForm::BinaryLowFirst;
    Plugin.FormText = HighFirst ? "binary, 16-bit words high byte first (VLSI's order)"
                                : "binary, 16-bit words low byte first (SparkFun's .053 files)";
    Tally(Plugin, Words, {});
    CheckBound(Plugin);
    return Plugin;
}

bool NamedLowFirst(std::string_view Name)
{
    std::string Lower(Name.substr(Name.size() - std::min<size_t>(Name.size(), 4)));
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    return Lower == ".053" || Lower.ends_with(".vs");
}

// The order the name asks for first; the other where only it makes records.
TVs10xxPlugin ReadBinary(const std::vector<uint8_t>& Bytes, std::string_view Name)
{
    if (Bytes.size() % 2 != 0)
        throw TPluginError(
            "an odd length of " + std::to_string(Bytes.size()) + " bytes: the binary form holds 16-bit words");
    const bool HighFirst = !NamedLowFirst(Name);
    try {
        return FromBinary(Bytes, HighFirst);
    } catch (const TPluginError& First) {
        try {
            TVs10xxPlugin Plugin = FromBinary(Bytes, !HighFirst);
            Plugin.FormText += std::string(HighFirst ? "; high byte first, " : "; low byte first, ") + First.what();
            return Plugin;
        } catch (const TPluginError&) {
            throw First;
        }
    }
}

} // namespace

TVs10xxPlugin ReadVs10xxPlugin(const std::vector<uint8_t>& Bytes, std::string_view Name)
{
    if (Bytes.empty())
        throw TPluginError("the file is empty: the plugin holds no records");
    if (std::find(Bytes.begin(), Bytes.end(), 0) != Bytes.end())
        return ReadBinary(Bytes, Name);
    return FromText(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

TVs10xxPlugin ReadVs10xxPluginFile(const std::string& Path)
{
    return ReadVs10xxPlugin(ReadWholeInput(Path, 1u << 20, "1 MiB"), Path);
}

std::string PluginSizeText(const TVs10xxPlugin& Plugin)
{
    return std::to_string(Plugin.Records) + (Plugin.Records == 1 ? " record, " : " records, ")
        + std::to_string(Plugin.Writes) + (Plugin.Writes == 1 ? " register write" : " register writes");
}

void ForEachPluginWrite(const TVs10xxPlugin& Plugin, const std::function<void(uint8_t, uint16_t)>& Write)
{
    Walk(Plugin.Words.data(), Plugin.Words.size(),
        [&Write](uint8_t Register, uint16_t Count, bool Repeat, const uint16_t* Data) {
            for (uint16_t I = 0; I < Count; ++I)
                Write(Register, Repeat ? Data[0] : Data[I]);
            return true;
        });
}

TPluginSent LoadVs10xxPlugin(
    TSession& Session, const TVs10xxPlugin& Plugin, const std::function<bool()>& Stop, const TPluginProgress& Progress)
{
    TPluginSent Sent;
    Walk(Plugin.Words.data(), Plugin.Words.size(),
        [&](uint8_t Register, uint16_t Count, bool Repeat, const uint16_t* Data) {
            for (uint16_t I = 0; I < Count; ++I) {
                if (Stop && Stop()) {
                    Sent.Stopped = true;
                    return false;
                }
                Vs10xxWriteRegister(Session, Register, Repeat ? Data[0] : Data[I]);
                if (++Sent.Writes % PluginProgressEvery == 0 && Progress)
                    Progress(Sent.Writes, Plugin.Writes);
            }
            ++Sent.Records;
            return true;
        });
    return Sent;
}
