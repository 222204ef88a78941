// The flash programmer on the unpaced bench, with the data register read
// back (0) or cached (1): host time per MiB, and the bench time, which is
// what an ISA-speed port at 1 us per access would take: a read of the whole
// chip, and a write of new data over old, with and without the verify that
// follows it by default.
#include "flash/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

std::vector<uint8_t> Noise(unsigned Seed)
{
    std::mt19937 Generator(Seed);
    std::vector<uint8_t> Bytes(DefaultFlashPart().Size);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(Generator());
    return Bytes;
}

struct TRig {
    explicit TRig(bool Cached)
    {
        Bench.Plug(&Flash);
        Session.SetPortReads(Cached ? TSession::TPortReads::Cached : TSession::TPortReads::ReadBack);
        PortOut(Bench, DataPort, 0x0C);
    }
    TFlashChip Chip()
    {
        TFlashBus Bus(Session);
        return IdentifyFlashChip(Bus, "");
    }
    TBench Bench;
    TSpiFlash Flash;
    TSession Session{Bench, Bench.Clock()};
};

void FlashRead1MiB(benchmark::State& State)
{
    TRig Rig(State.range(0) != 0);
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        const uint64_t Start = Rig.Bench.NowNs();
        TFlashProgrammer Programmer(Rig.Session, Rig.Chip(), 3000);
        benchmark::DoNotOptimize(Programmer.Read(0, Rig.Flash.Size()));
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashRead1MiB)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// New data over a chip full of other data: the plan reads it, erases it and
// programs every page; then, unless asked not to, the verify reads it back.
void FlashWrite1MiB(benchmark::State& State)
{
    const std::vector<uint8_t> Old = Noise(7), New = Noise(8);
    const bool Verify = State.range(1) != 0;
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TRig Rig(State.range(0) != 0);
        Rig.Flash.LoadImage(Old.data(), Old.size());
        State.ResumeTiming();
        const uint64_t Start = Rig.Bench.NowNs();
        TFlashProgrammer Programmer(Rig.Session, Rig.Chip(), 3000);
        Programmer.Execute(Programmer.PlanWrite({{0, New}}));
        if (Verify)
            benchmark::DoNotOptimize(Programmer.Verify(0, New));
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashWrite1MiB)
    ->ArgNames({"cached", "verify"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
