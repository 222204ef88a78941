#pragma once

#include "decoder/Player.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/Vs10xxPlayer.h"
#include "decoder/Vs10xxTransactions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Vs10xx.h"
#include "support/MemorySource.h"
#include "support/Mp3Reference.h"

#include <string>
#include <vector>

namespace Vs10xxTests {

inline constexpr uint64_t Ms = 1'000'000;

inline std::string Fixture(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/" + Name;
}

inline void Little(std::vector<uint8_t>& Bytes, uint32_t Value, unsigned Count)
{
    for (unsigned I = 0; I < Count; ++I)
        Bytes.push_back(static_cast<uint8_t>(Value >> (8 * I)));
}

// A 16-bit PCM WAV file of a square wave at 441 Hz.
inline std::vector<uint8_t> SquareWavFile(unsigned Rate, unsigned Channels, unsigned Frames)
{
    std::vector<uint8_t> Bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Little(Bytes, 16, 4);
    Little(Bytes, 1, 2);
    Little(Bytes, Channels, 2);
    Little(Bytes, Rate, 4);
    Little(Bytes, Rate * Channels * 2, 4);
    Little(Bytes, Channels * 2, 2);
    Little(Bytes, 16, 2);
    Bytes.insert(Bytes.end(), {'d', 'a', 't', 'a'});
    Little(Bytes, Frames * Channels * 2, 4);
    for (unsigned I = 0; I < Frames * Channels; ++I)
        Little(Bytes, (I / Channels * 882 / Rate) % 2 ? 0x6000 : 0xA000, 2);
    return Bytes;
}
} // namespace Vs10xxTests

// One of the newer decoders on the bench, its log kept, initialised as the
// program does unless a test wants it fresh.
class Vs10xxBench {
public:
    explicit Vs10xxBench(TVs10xxChip Which)
        : Chip(Which)
    {
        Chip.AttachLog(&Log, Vs10xxFactsOf(Which).Name);
        Chip.AttachSink(&Sound);
        Bench.Plug(&Chip);
    }
    bool Initialise() { return Vs10xxInitialise(Session, Chip.Chip()); }
    std::string LogText() const
    {
        std::string Text;
        for (const TBenchLogEntry& Entry : Log.Entries())
            Text += Entry.Text + "\n";
        return Text;
    }
    TPlayed Play(const std::vector<uint8_t>& Bytes)
    {
        TMemorySource Source(Bytes);
        TUnattendedPlayerHost Host(Session);
        return PlayStream(Session, Source, Host, Vs10xxWire(Session, Chip.Chip()), 2000);
    }

    TBench Bench;
    TSession Session{Bench, Bench.Clock()};
    TBenchLog Log;
    TVs10xx Chip;
    TPcmRecorder Sound;
};
