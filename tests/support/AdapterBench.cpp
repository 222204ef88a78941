#include "AdapterBench.h"

#include "port/ParallelPortFunctions.h"
#include "sim/Lines.h"

TAdapterBench::TAdapterBench(TSimulatedBench& Sim)
    : Sim(Sim)
{
    Sim.Bench.SetAccessTimeNs(0);
    Sim.Bench.SetPaced(false);
}

void TAdapterBench::Drive(uint8_t Levels, uint8_t Driven)
{
    constexpr uint8_t Ce = 1u << Line::CE;
    Driven &= Line::OutputMask;
    if (Driven & Ce && !(DrivenLines & Ce) && !FirstChipEnableDriven)
        FirstChipEnableDriven = (Levels & Ce) != 0;
    if (DrivenLines && !Driven)
        ChipEnableWhenReleased = (Outputs & Ce) != 0;
    DrivenLines = Driven;
    AnyDriven = Driven != 0;
    Outputs = static_cast<uint8_t>((Outputs & ~Driven) | (Levels & Driven));
    Sim.Bench.Out(DataPort, Outputs);
}

void TAdapterBench::DrivePins(const std::array<uint8_t, 5>& Wiring, uint8_t Pins, uint8_t Direction)
{
    uint8_t Levels = 0, Driven = 0;
    for (size_t Line = 0; Line < Wiring.size(); ++Line) {
        if (Pins & Wiring[Line])
            Levels |= static_cast<uint8_t>(1u << Line);
        if (Direction & Wiring[Line])
            Driven |= static_cast<uint8_t>(1u << Line);
    }
    Drive(Levels, Driven);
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
