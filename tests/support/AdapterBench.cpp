#include "AdapterBench.h"

#include "port/ParallelPortFunctions.h"
#include "sim/Lines.h"

TAdapterBench::TAdapterBench(TSimulatedBench& Sim)
    : Sim(Sim)
{
    Sim.Bench.SetAccessTimeNs(0);
    Sim.Bench.SetPaced(false);
}

void TAdapterBench::Drive(uint8_t Lines)
{
    Outputs = Lines & Line::OutputMask;
    Sim.Bench.Out(DataPort, Outputs);
}

bool TAdapterBench::SerialOut()
{
    return Line::Level(Sim.Bench.Lines(), Line::SO);
}

bool TAdapterBench::DataRequest()
{
    return Line::Level(Sim.Bench.Lines(), Line::DREQ);
}

uint32_t TAdapterBench::THostClock::Milliseconds()
{
    Bench.Spend(1000);
    return static_cast<uint32_t>(Bench.NowNs() / 1'000'000);
}
