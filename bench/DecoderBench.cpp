// How fast the unpaced bench streams MP3 data into the decoder model: the
// player's own loop (DREQ wait, burst of 32 stream bytes) over the engine,
// with the model decoding as it goes. Compare stream_kbit/s with the
// 320 kbit/s the fastest MP3 needs.
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Player.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Vs1001.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Fixture(const std::string& Name)
{
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void StreamToDecoder(benchmark::State& State, const std::string& Name)
{
    const std::vector<uint8_t> Mp3 = Fixture(Name);
    TBench Bench;
    TVs1001 Chip;
    TSession Session(Bench, Bench.Clock());
    Bench.Plug(&Chip);
    PortOut(Bench, DataPort, 0x0C);
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        const uint64_t Start = Bench.NowNs();
        for (size_t At = 0; At < Mp3.size(); At += 32) {
            while (!GetPortBit(Bench, StatusPort, PinDataRequest)) { }
            for (size_t I = At; I < std::min(Mp3.size(), At + 32); ++I)
                Vs1001StreamByte(Session, Mp3[I]);
        }
        BenchNs += Bench.NowNs() - Start;
        Vs1001WriteRegister(Session, Vs1001::Mode, Vs1001::ModeReset, TWordForm::OneWord);
    }
    const double Bits = double(Mp3.size()) * 8 * State.iterations();
    State.SetBytesProcessed(static_cast<int64_t>(Mp3.size()) * State.iterations());
    State.counters["stream_kbit/s"] = benchmark::Counter(Bits / 1000, benchmark::Counter::kIsRate);
    State.counters["bench_time_kbit/s"] = Bits / 1000 / (BenchNs / 1e9);
}
BENCHMARK_CAPTURE(StreamToDecoder, 128k_44100_stereo, std::string("tone-44100-stereo-128k.mp3"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StreamToDecoder, 192k_48000_stereo, std::string("tone-48000-stereo-192k.mp3"))
    ->Unit(benchmark::kMillisecond);

// The program's player on the unpaced bench at 1 us per port access, as a
// real ISA-speed port would run it: whether the decoder ran dry, with the
// data register read back (0) or cached (1).
void PlayAtIsaSpeed(benchmark::State& State, const std::string& Name)
{
    const std::string Path = std::string(KORVANE_FIXTURES) + "/" + Name;
    unsigned Gaps = 0;
    uint64_t DryNs = 0;
    for (auto _ : State) {
        TBench Bench;
        TVs1001 Chip;
        TSession Session(Bench, Bench.Clock());
        Session.SetPortReads(State.range(0) ? TSession::TPortReads::Cached : TSession::TPortReads::ReadBack);
        Bench.Plug(&Chip);
        PortOut(Bench, DataPort, 0x0C);
        TFileStreamSource Source(Path);
        TUnattendedPlayerHost Host(Session);
        PlayStream(Session, Source, Host);
        Gaps = Chip.DryGaps();
        DryNs = Chip.DryNs();
    }
    State.counters["dry_gaps"] = Gaps;
    State.counters["dry_ms"] = double(DryNs) / 1e6;
}
// Each file once reading the port back, once cached.
void ReadBackAndCachedOnce(benchmark::internal::Benchmark* Run)
{
    Run->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK_CAPTURE(PlayAtIsaSpeed, 128k, std::string("tone-44100-stereo-128k.mp3"))->Apply(ReadBackAndCachedOnce);
BENCHMARK_CAPTURE(PlayAtIsaSpeed, 192k, std::string("tone-48000-stereo-192k.mp3"))->Apply(ReadBackAndCachedOnce);
BENCHMARK_CAPTURE(PlayAtIsaSpeed, 256k, std::string("tone-44100-stereo-256k.mp3"))->Apply(ReadBackAndCachedOnce);
BENCHMARK_CAPTURE(PlayAtIsaSpeed, 320k, std::string("tone-44100-stereo-320k.mp3"))->Apply(ReadBackAndCachedOnce);

} // namespace
