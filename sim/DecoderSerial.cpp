#include "DecoderSerial.h"

#include <algorithm>

void TSciShifter::Restart()
{
    Shift = 0;
    Count = 0;
    Opcode = 0;
    Level = true;
}

void TSciShifter::Fall()
{
    if (Reading())
        Level = ((ReadValue >> (31 - Count)) & 1u) != 0;
}

TSciShifter::TAccess TSciShifter::Rise(bool Data)
{
    Shift = static_cast<uint16_t>((Shift << 1) | (Data ? 1u : 0u));
    switch (++Count) {
    case 8:
        Opcode = static_cast<uint8_t>(Shift);
        break;
    case 16:
        Address = static_cast<uint8_t>(Shift);
        if (Opcode == OpRead)
            return {TAccess::TKind::Read, Address, 0};
        break;
    case 32:
        if (Repeating)
            Count = 0;
        if (Opcode == OpWrite)
            return {TAccess::TKind::Write, Address, Shift};
        break;
    default:
        break;
    }
    return {};
}

std::optional<uint8_t> TSdiShifter::Rise(bool Data, bool Sync)
{
    if (Count < 0) {
        if (!Sync)
            return std::nullopt;
        Count = 0;
    }
    Shift = static_cast<uint8_t>((Shift << 1) | (Data ? 1u : 0u));
    if (++Count < 8)
        return std::nullopt;
    Count = Framed ? -1 : 0;
    return Shift;
}

void TTestSequences::Add(uint8_t Byte)
{
    std::rotate(Last.begin(), Last.begin() + 1, Last.end());
    Last.back() = Byte;
}

bool TTestSequences::EndsWith(const std::array<uint8_t, 4>& Tail) const
{
    return Last[4] == 0 && Last[5] == 0 && Last[6] == 0 && Last[7] == 0
        && std::equal(Tail.begin(), Tail.end(), Last.begin());
}

std::optional<uint8_t> TTestSequences::SineStart() const
{
    if (!EndsWith({0x53, 0xEF, 0x6E, Last[3]}))
        return std::nullopt;
    return Last[3];
}

bool TTestSequences::SineExit() const
{
    return EndsWith({0x45, 0x78, 0x69, 0x74});
}

bool TStreamFifo::Push(uint8_t Byte, uint64_t TimeNs)
{
    if (Count == Ring.size()) {
        if (Lost++ == 0)
            LostSinceNs = TimeNs;
        return false;
    }
    Ring[(Head + Count) % Ring.size()] = Byte;
    ++Count;
    return true;
}

std::optional<TStreamFifo::TLost> TStreamFifo::TakeLost()
{
    if (Lost == 0)
        return std::nullopt;
    const TLost Said{Lost, LostSinceNs};
    Lost = 0;
    return Said;
}

std::span<const uint8_t> TStreamFifo::Take(size_t Most)
{
    const size_t Length = std::min({Most, Count, Ring.size() - Head});
    const std::span<const uint8_t> Front(Ring.data() + Head, Length);
    Head = (Head + Length) % Ring.size();
    Count -= Length;
    return Front;
}
