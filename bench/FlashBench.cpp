// The flash programmer on the unpaced bench: host time per MiB, and the
// bench time, which is what a port at 1 us per access would take.
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"
#include "spi/FlashProgrammer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct TRig {
    TRig()
    {
        Bench.Plug(&Flash);
        PortOut(Bench, DataPort, 0x0C);
    }
    TBench Bench;
    TSpiFlash Flash;
    TSession Session{Bench, Bench.Clock()};
};

void FlashRead1MiB(benchmark::State& State)
{
    TRig Rig;
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        const uint64_t Start = Rig.Bench.NowNs();
        benchmark::DoNotOptimize(FlashRead(Rig.Session, 0, TSpiFlash::Size));
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashRead1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Onto an erased chip, as after "flash erase": no sector needs erasing.
void FlashWrite1MiB(benchmark::State& State)
{
    std::mt19937 Generator(7);
    std::vector<uint8_t> Image(TSpiFlash::Size);
    for (uint8_t& Byte : Image)
        Byte = static_cast<uint8_t>(Generator());
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TRig Rig;
        State.ResumeTiming();
        const uint64_t Start = Rig.Bench.NowNs();
        FlashWrite(Rig.Session, 0, Image, 3000);
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashWrite1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
