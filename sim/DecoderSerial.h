#pragma once

#include "DeviceModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The serial interfaces VLSI's decoders share (VS1001k, VS1003 and VS1053b
// data sheets, "Serial Control Interface" and "Serial Data Interface").

// SCI: while xCS is low, opcode, address and a 16-bit word MSB first, taken
// on the rising clock edge; on a read, SO shifts the register out on the
// falling edges after the address, and is driven only then.
class TSciShifter {
public:
    static constexpr uint8_t OpWrite = 0x02;
    static constexpr uint8_t OpRead = 0x03;

    // What a rising edge completed: the address of a read, whose value
    // Answer gives, or a write with its word.
    struct TAccess {
        enum class TKind { None, Read, Write };
        TKind Kind = TKind::None;
        uint8_t Address = 0;
        uint16_t Value = 0;
    };

    // Repeats: after a word the frame goes on with the next access, instead
    // of ignoring the clock until xCS rises.
    explicit TSciShifter(bool Repeats)
        : Repeating(Repeats)
    {
    }
    // xCS moved: a frame begins afresh.
    void Restart();
    TAccess Rise(bool Data);
    void Fall();
    void Answer(uint16_t Value) { ReadValue = Value; }
    // Bits taken in the frame so far.
    unsigned Bits() const { return Count; }
    bool Reading() const { return Opcode == OpRead && Count >= 16 && Count < 32; }
    bool SerialOut(bool Selected) const { return !Selected || Level; }
    TDrive SerialOutDrive(bool Selected) const { return Selected && Reading() ? TDrive::Known : TDrive::Open; }

private:
    bool Repeating;
    uint16_t Shift = 0;
    unsigned Count = 0;
    uint8_t Opcode = 0;
    uint8_t Address = 0;
    uint16_t ReadValue = 0;
    bool Level = true;
};

// SDI: bytes MSB first on the rising clock edge, each begun by BSYNC high
// on its first bit, or (the newer chips' SM_SDINEW) taken whole while XDCS
// is low.
class TSdiShifter {
public:
    void Restart(bool ByBsync)
    {
        Framed = ByBsync;
        Count = ByBsync ? -1 : 0;
    }
    // A whole byte, once its eighth bit is in.
    std::optional<uint8_t> Rise(bool Data, bool Sync);
    // Some bits of a byte are in.
    bool PartWay() const { return Count > 0; }

private:
    bool Framed = true;
    uint8_t Shift = 0;
    int Count = -1; // -1: waiting for BSYNC
};

// The last eight stream bytes, for the test sequences a chip watches for:
// sine start 0x53 0xEF 0x6E n, and exit 0x45 0x78 0x69 0x74, each followed
// by four zeros.
class TTestSequences {
public:
    TTestSequences() { Clear(); }
    void Clear() { Last.fill(0xFF); }
    void Add(uint8_t Byte);
    // The sine test's n, when its sequence just ended.
    std::optional<uint8_t> SineStart() const;
    bool SineExit() const;

private:
    bool EndsWith(const std::array<uint8_t, 4>& Tail) const;

    std::array<uint8_t, 8> Last{};
};

// The stream buffer DREQ guards: high while at least 32 bytes are free. A
// byte that meets it full is lost and counted.
class TStreamFifo {
public:
    static constexpr size_t Reserve = 32;

    struct TLost {
        unsigned Bytes;
        uint64_t SinceNs;
    };

    explicit TStreamFifo(size_t Bytes)
        : Ring(Bytes)
    {
    }
    size_t Size() const { return Ring.size(); }
    size_t Fill() const { return Count; }
    bool HasRoom() const { return Ring.size() - Count >= Reserve; }
    // False when the byte was lost.
    bool Push(uint8_t Byte, uint64_t TimeNs);
    // Bytes lost since last asked, and when the first of them came.
    std::optional<TLost> TakeLost();
    // Up to Most bytes from the front, in one piece, taken out.
    std::span<const uint8_t> Take(size_t Most);
    void Clear() { Head = Count = 0; }

private:
    std::vector<uint8_t> Ring;
    size_t Head = 0;
    size_t Count = 0;
    unsigned Lost = 0;
    uint64_t LostSinceNs = 0;
};
