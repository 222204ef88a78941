// The flash programmer on the unpaced bench: host time per MiB, and the
// bench time, which is what a port at 1 us per access would take.
#include "flash/FlashProgrammer.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct TRig {
    TRig()
    {
        Bench.Plug(&Flash);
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
    TRig Rig;
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        const uint64_t Start = Rig.Bench.NowNs();
        TFlashProgrammer Programmer(Rig.Session, Rig.Chip(), 3000);
        benchmark::DoNotOptimize(Programmer.Read(0, Rig.Flash.Size()));
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashRead1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Onto an erased chip, as after "flash erase": no block needs erasing; the
// plan reads the chip first.
void FlashWrite1MiB(benchmark::State& State)
{
    std::mt19937 Generator(7);
    std::vector<uint8_t> Image(DefaultFlashPart().Size);
    for (uint8_t& Byte : Image)
        Byte = static_cast<uint8_t>(Generator());
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TRig Rig;
        State.ResumeTiming();
        const uint64_t Start = Rig.Bench.NowNs();
        TFlashProgrammer Programmer(Rig.Session, Rig.Chip(), 3000);
        Programmer.Execute(Programmer.PlanWrite(0, Image));
        BenchNs = Rig.Bench.NowNs() - Start;
    }
    State.counters["bench_s"] = BenchNs / 1e9;
}
BENCHMARK(FlashWrite1MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
