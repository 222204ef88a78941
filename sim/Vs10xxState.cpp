#include "Vs10xx.h"

#include <algorithm>
#include <optional>

// The chip between two runs of the command line: a form byte, the chip, the
// flags, the registers, the WRAM pointer and count, then the WRAM words
// written as runs of neighbouring addresses (start, length, words; two bytes
// a word, four in the instruction RAM). Bytes go most significant first.
namespace {
constexpr uint8_t Form = 1;
constexpr uint64_t NsPerSecond = 1'000'000'000;

enum TFlag : uint8_t {
    Gpio0 = 0x01,
    Gpio1 = 0x02,
    Reset = 0x04,
    Started = 0x08,
    Midi = 0x10,
    SecondHalf = 0x20,
};
constexpr uint8_t KnownFlags = 0x3F;

bool InstructionAddress(uint32_t Address)
{
    return Address >= Vs10xx::InstructionFirst && Address <= Vs10xx::InstructionLast;
}

void Put(std::vector<uint8_t>& Bytes, uint32_t Value, unsigned Count)
{
    while (Count-- > 0)
        Bytes.push_back(static_cast<uint8_t>(Value >> (8 * Count)));
}

class TReader {
public:
    explicit TReader(const std::vector<uint8_t>& From)
        : Bytes(From)
    {
    }
    std::optional<uint32_t> Take(unsigned Count)
    {
        if (Bytes.size() - At < Count)
            return std::nullopt;
        uint32_t Value = 0;
        while (Count-- > 0)
            Value = Value << 8 | Bytes[At++];
        return Value;
    }
    bool AtEnd() const { return At == Bytes.size(); }

private:
    const std::vector<uint8_t>& Bytes;
    size_t At = 0;
};
} // namespace

std::vector<uint8_t> TVs10xx::SavedState() const
{
    std::vector<uint8_t> Bytes = {Form, static_cast<uint8_t>(Which)};
    const bool Runs = !HeldInReset && NowNs >= StartUpEndNs;
    Bytes.push_back(static_cast<uint8_t>((BootStraps.Gpio0High ? Gpio0 : 0) | (BootStraps.Gpio1High ? Gpio1 : 0)
        | (HeldInReset ? Reset : 0) | (Runs ? Started : 0) | (InMidiMode ? Midi : 0)
        | (WramSecondHalf ? SecondHalf : 0)));
    for (uint8_t Address = 0; Address < Vs10xx::RegisterCount; ++Address)
        Put(Bytes, Address == Vs10xx::DecodeTime ? Register(Address) : Regs[Address], 2);
    Put(Bytes, WramAddress, 2);
    Put(Bytes, static_cast<uint32_t>(std::min<size_t>(WramWrites, UINT32_MAX)), 4);
    for (auto Run = WramWords.begin(); Run != WramWords.end();) {
        auto End = Run;
        uint32_t Length = 0;
        do {
            ++End;
            ++Length;
        } while (End != WramWords.end() && End->first == Run->first + Length && Length < 0xFFFF);
        Put(Bytes, Run->first, 2);
        Put(Bytes, Length, 2);
        for (; Run != End; ++Run)
            Put(Bytes, Run->second, InstructionAddress(Run->first) ? 4 : 2);
    }
    return Bytes;
}

bool TVs10xx::LoadState(const std::vector<uint8_t>& Bytes)
{
    TReader In(Bytes);
    const auto FormByte = In.Take(1);
    const auto ChipByte = In.Take(1);
    const auto Flags = In.Take(1);
    if (!FormByte || *FormByte != Form || !ChipByte || *ChipByte != static_cast<uint8_t>(Which) || !Flags
        || (*Flags & ~KnownFlags) != 0)
        return false;
    if ((*Flags & Reset) && (*Flags & Started))
        return false;
    if ((*Flags & Midi) && !ChipFacts.MidiStrap)
        return false;
    std::array<uint16_t, Vs10xx::RegisterCount> NewRegs{};
    for (uint16_t& Value : NewRegs) {
        const auto Word = In.Take(2);
        if (!Word)
            return false;
        Value = static_cast<uint16_t>(*Word);
    }
    const auto Address = In.Take(2);
    const auto Writes = In.Take(4);
    if (!Address || !Writes)
        return false;
    std::map<uint16_t, uint32_t> Words;
    uint32_t Next = 0; // runs come in rising order
    while (!In.AtEnd()) {
        const auto Start = In.Take(2);
        const auto Length = In.Take(2);
        if (!Start || !Length || *Length == 0 || *Start < Next || *Start + *Length > 0x10000)
            return false;
        for (uint32_t At = *Start; At < *Start + *Length; ++At) {
            const auto Word = In.Take(InstructionAddress(At) ? 4 : 2);
            if (!Word)
                return false;
            Words.emplace_hint(Words.end(), static_cast<uint16_t>(At), *Word);
        }
        Next = *Start + *Length;
    }

    Regs = NewRegs;
    Regs[Vs10xx::Mode] &= static_cast<uint16_t>(~Vs10xx::SmReset);
    DecodedNs = Regs[Vs10xx::DecodeTime] * NsPerSecond;
    Regs[Vs10xx::DecodeTime] = 0;
    WramWords = std::move(Words);
    WramAddress = static_cast<uint16_t>(*Address);
    WramSecondHalf = (*Flags & SecondHalf) != 0;
    WramWrites = *Writes;
    BootStraps = {(*Flags & Gpio0) != 0, (*Flags & Gpio1) != 0};
    HeldInReset = (*Flags & Reset) != 0;
    InMidiMode = (*Flags & Midi) != 0;
    SaidMidi = false;
    Sci.Restart();
    Sdi.Restart((Regs[Vs10xx::Mode] & Vs10xx::SmSdiNew) == 0);
    Sequences.Clear();
    ForgetStream();
    CancelAsked = false;
    SineHz = 0;
    Recorder = {};
    // A chip kept while it started up starts afresh.
    StartUpEndNs = (*Flags & Started) ? NowNs : NowNs + XtalNs(ChipFacts.StartUpCycles);
    Sound.Restart(StartUpEndNs);
    MarkChanged();
    return true;
}
