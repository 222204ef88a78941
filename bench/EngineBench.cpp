// Engine cost per bit on the bench beside the same register operations on a
// plain byte, which is as fast as bit-banging can be.
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Pcd8544.h"
#include "sim/SpiFlash.h"

#include <benchmark/benchmark.h>

namespace {

volatile uint8_t PlainByte = 0;

void PlainSet(uint8_t Bit)
{
    PlainByte = PlainByte | static_cast<uint8_t>(1u << (Bit & 7));
}
void PlainClear(uint8_t Bit)
{
    PlainByte = PlainByte & static_cast<uint8_t>(0xFF - (1u << (Bit & 7)));
}
void PlainToggle(uint8_t Bit)
{
    const uint8_t Value = PlainByte;
    const uint8_t Mask = static_cast<uint8_t>(1u << (Bit & 7));
    PlainByte = (Value & Mask) ? static_cast<uint8_t>(Value & ~Mask) : static_cast<uint8_t>(Value | Mask);
}

void BareLoopPerBit(benchmark::State& State)
{
    uint16_t Value = 0xA5C3;
    for (auto _ : State) {
        for (int I = 15; I >= 0; --I) {
            if ((Value >> I) & 1)
                PlainSet(1);
            else
                PlainClear(1);
            PlainToggle(0);
            PlainToggle(0);
        }
        Value = static_cast<uint16_t>(Value * 31 + 7);
    }
    State.SetItemsProcessed(State.iterations() * 16);
}
BENCHMARK(BareLoopPerBit);

void SendOnBench(benchmark::State& State, TDeviceModel* Model, bool Trace)
{
    TBench Bench;
    Bench.Plug(Model);
    Bench.SetRecording(Trace);
    uint16_t Value = 0xA5C3;
    for (auto _ : State) {
        SPISend(Bench, Value, 16, 1);
        Value = static_cast<uint16_t>(Value * 31 + 7);
    }
    State.SetItemsProcessed(State.iterations() * 16);
}

void SendPerBitNothingPlugged(benchmark::State& State)
{
    SendOnBench(State, nullptr, false);
}
BENCHMARK(SendPerBitNothingPlugged);

void SendPerBitNothingPluggedTraceOn(benchmark::State& State)
{
    SendOnBench(State, nullptr, true);
}
BENCHMARK(SendPerBitNothingPluggedTraceOn);

// As the program sends: through a session, whose port reads the data
// register back (0) or takes it from the last write (1).
void SendPerBitThroughSession(benchmark::State& State)
{
    TBench Bench;
    TSession Session(Bench, Bench.Clock());
    Session.SetPortReads(State.range(0) ? TSession::TPortReads::Cached : TSession::TPortReads::ReadBack);
    const uint64_t StartNs = Bench.NowNs();
    uint16_t Value = 0xA5C3;
    for (auto _ : State) {
        SPISend(Session.Port(), Value, 16, 1);
        Value = static_cast<uint16_t>(Value * 31 + 7);
    }
    State.SetItemsProcessed(State.iterations() * 16);
    State.counters["accesses_per_bit"]
        = double(Bench.NowNs() - StartNs) / double(Bench.AccessTimeNs()) / double(State.iterations() * 16);
}
BENCHMARK(SendPerBitThroughSession)->ArgName("cached")->Arg(0)->Arg(1);

void SendPerBitFlashPlugged(benchmark::State& State)
{
    TSpiFlash Flash;
    SendOnBench(State, &Flash, false);
}
BENCHMARK(SendPerBitFlashPlugged);

void SendPerBitLcdPlugged(benchmark::State& State)
{
    TPcd8544 Lcd;
    SendOnBench(State, &Lcd, false);
}
BENCHMARK(SendPerBitLcdPlugged);

// A whole LCD frame (address frame and 504 data bytes) into the LCD model,
// reported with the bench time it takes at 1 us per port access, the data
// register read back (0) or cached (1).
void LcdFrameTransfer(benchmark::State& State)
{
    TBench Bench;
    TPcd8544 Lcd;
    TSession Session(Bench, Bench.Clock());
    Session.SetPortReads(State.range(0) ? TSession::TPortReads::Cached : TSession::TPortReads::ReadBack);
    Bench.Plug(&Lcd);
    LcdInitialise(Session);
    const TLcdBuffer Frame{};
    uint64_t BenchNs = 0;
    for (auto _ : State) {
        const uint64_t Start = Bench.NowNs();
        LcdTransferBuffer(Session, Frame);
        BenchNs = Bench.NowNs() - Start;
    }
    State.counters["bench_ms_per_frame"] = static_cast<double>(BenchNs) / 1e6;
}
BENCHMARK(LcdFrameTransfer)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
