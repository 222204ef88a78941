#include "Bench.h"

#include "Lines.h"

#include "port/ParallelPortFunctions.h"

#include <algorithm>

namespace {
// How far bench time may run ahead of the wall clock before the bench waits,
// and how many accesses pass between two looks at the wall clock.
constexpr auto PaceSlack = std::chrono::milliseconds(2);
constexpr unsigned PaceInterval = 256;
// The longest a paced status read that finds DREQ low lets bench time run on:
// short enough that a program polling DREQ still handles its messages often.
constexpr uint64_t IdleStepNs = 5'000'000;
// Status bits besides SO and DREQ: open inputs read high at the connector;
// BUSY (bit 7) is inverted by the port, so it reads 0.
constexpr uint8_t OpenStatusBits = 0x1F;
} // namespace

TBench::TBench(size_t TraceCapacity)
    : BenchTrace(TraceCapacity)
{
}

uint32_t TBench::TBenchClock::Milliseconds()
{
    Bench.Tick();
    return static_cast<uint32_t>(Bench.TimeNs / 1000000u);
}

void TBench::Plug(TDeviceModel* NewModel)
{
    Model = NewModel;
    if (Model)
        Model->Connected(TimeNs, Latch & Line::OutputMask);
    ObserveLines();
}

void TBench::RestoreDataRegister(uint8_t Value)
{
    Latch = Value;
    Plug(Model);
}

void TBench::SetPaced(bool On)
{
    IsPaced = On;
    WallStart = Wall->Now();
    BenchStart = TimeNs;
    PaceCountdown = 1;
}

void TBench::Advance(uint64_t Ns)
{
    TimeNs += Ns;
    if (IsPaced)
        SleepWhileAhead();
    if (Model)
        Model->TimePassed(TimeNs);
    ObserveLines();
}

void TBench::FollowWallClock()
{
    if (!IsPaced)
        return;
    // The first access after an idle spell looks at once (as the first after
    // pacing began): the time idle goes before it, not into the middle of
    // whatever the access begins.
    PaceCountdown = 1;
    const auto Behind = WallElapsed() - std::chrono::nanoseconds(TimeNs - BenchStart);
    if (Behind.count() > 0)
        Advance(static_cast<uint64_t>(Behind.count()));
}

std::chrono::nanoseconds TBench::WallElapsed() const
{
    return Wall->Now() - WallStart;
}

// Bench time keeps level with the wall clock: the bench sleeps when it runs
// ahead, and an access takes as long as the host needs when that is longer,
// as on a real port where the program's own work takes time too.
void TBench::Pace()
{
    if (--PaceCountdown != 0)
        return;
    PaceCountdown = PaceInterval;
    const auto Ahead = std::chrono::nanoseconds(TimeNs - BenchStart) - WallElapsed();
    if (Ahead > PaceSlack)
        Wall->Sleep(Ahead);
    else if (Ahead.count() < 0)
        TimeNs += static_cast<uint64_t>(-Ahead.count());
}

uint8_t TBench::LinesWithModel()
{
    uint8_t Lines = Latch & Line::OutputMask;
    const bool SerialOut = Model->SerialOut(TimeNs);
    const bool DataRequest = Model->DataRequest(TimeNs);
    Lines |= static_cast<uint8_t>((SerialOut ? 1u : 0u) << Line::SO);
    Lines |= static_cast<uint8_t>((DataRequest ? 1u : 0u) << Line::DREQ);
    if (Model->SerialOutDrive(TimeNs) == TDrive::Open)
        Lines |= 1u << Line::SerialOutOpen;
    return Lines;
}

uint8_t TBench::StatusRegister()
{
    const uint8_t Now = Lines();
    uint8_t Status = OpenStatusBits;
    if (Line::Level(Now, Line::SO))
        Status |= 1u << PinDataIn;
    if (Line::Level(Now, Line::DREQ))
        Status |= 1u << PinDataRequest;
    return Status;
}

// The data register is every bit's read and write; the rest stays off that path.
uint8_t TBench::Read(uint16_t Port)
{
    Tick();
    if (Port == DataPort) [[likely]]
        return Latch;
    return OtherIn(Port);
}

uint8_t TBench::OtherIn(uint16_t Port)
{
    switch (Port) {
    case StatusPort: {
        ObserveLines();
        const uint8_t Status = StatusRegister();
        if (IsPaced && !(Status & (1u << PinDataRequest)))
            IdleWhileWaiting();
        return Status;
    }
    case ControlPort:
        return Control;
    default:
        return 0xFF; // nothing answers there
    }
}

// A paced program polling DREQ would spin through thousands of reads that all
// find it low. Bench time runs on to when the device's inputs may next change
// (at most one idle step) and the bench sleeps until the wall clock is there:
// the next read finds what it would have found, and the host rests meanwhile.
void TBench::IdleWhileWaiting()
{
    const uint64_t Next = Model ? Model->NextInputChangeNs(TimeNs) : UINT64_MAX;
    if (Next <= TimeNs)
        return;
    Advance(std::min(Next - TimeNs, IdleStepNs));
}

// A wait on the bench clock takes its time on the wall clock then and there,
// as a blocking pause does on a real port.
void TBench::SleepWhileAhead()
{
    const auto Ahead = std::chrono::nanoseconds(TimeNs - BenchStart) - WallElapsed();
    if (Ahead.count() > 0)
        Wall->Sleep(Ahead);
}

void TBench::Write(uint16_t Port, uint8_t Value)
{
    Tick();
    if (Port != DataPort) [[unlikely]] {
        if (Port == ControlPort)
            Control = Value;
        return;
    }
    const uint8_t Before = Latch;
    Latch = Value;
    if (((Before ^ Value) & Line::OutputMask) != 0 && (Model || BenchTrace.Active()))
        OutputsChanged(Value);
}

void TBench::OutputsChanged(uint8_t Value)
{
    if (Model)
        Model->LinesChanged(TimeNs, Value & Line::OutputMask);
    ObserveLines();
}
