#pragma once

#include "DeviceModel.h"
#include "Lines.h"
#include "Trace.h"
#include "WallClock.h"

#include "port/EngineHost.h"
#include "port/PortBackend.h"

#include <chrono>
#include <cstdint>

// The simulated bench: a virtual parallel port with one device model plugged
// in. Every port access takes one access time of bench time. Paced, the bench
// keeps bench time from running ahead of the wall clock, so transfers take as
// long as on a real port; unpaced (tests), it is fully deterministic.
class TBench final : public TPortBackend {
public:
    static constexpr uint64_t DefaultAccessTimeNs = 1000;

    explicit TBench(size_t TraceCapacity = 1u << 20);

    std::string Describe() const override { return "the simulated bench"; }
    bool Open() override { return true; }
    bool Close() override { return true; }

    // The model is borrowed and keeps its state while unplugged.
    void Plug(TDeviceModel* Model);

    uint64_t NowNs() const { return TimeNs; }
    uint64_t AccessTimeNs() const { return AccessTime; }
    void SetAccessTimeNs(uint64_t Ns) { AccessTime = Ns; }
    void SetPaced(bool On);
    bool Paced() const { return IsPaced; }
    // The wall clock pacing follows; the system's unless a test gives one.
    void SetWallClock(TWallClock& Clock) { Wall = &Clock; }
    // Lets bench time pass without a port access (a wait on the bench clock).
    void Advance(uint64_t Ns);
    // Paced, brings bench time up to the wall clock while the port is idle, so
    // devices go on playing and the next transfer is paced from now.
    void FollowWallClock();

    // The data register, and the same set as a previous run on this bench left
    // it: no line changes, so the plugged device meets the levels as if they
    // had stood since it was plugged.
    uint8_t DataRegister() const { return Latch; }
    void RestoreDataRegister(uint8_t Value);

    // All seven lines as they are now; with nothing plugged the inputs are open
    // and read high.
    uint8_t Lines()
    {
        if (Model)
            return LinesWithModel();
        return static_cast<uint8_t>(
            (Latch & Line::OutputMask) | 1u << Line::SO | 1u << Line::DREQ | 1u << Line::SerialOutOpen);
    }

    TTrace& Trace() { return BenchTrace; }
    void SetRecording(bool On) { BenchTrace.SetRecording(On, TimeNs, Lines()); }
    void AttachTraceSink(TTraceSink* Sink) { BenchTrace.AttachSink(Sink, TimeNs, Lines()); }

    // The millisecond clock of bench time: each reading costs one access time,
    // so a busy wait on it moves bench time forward as it would on a real port.
    TMillisecondClock& Clock() { return BenchClock; }

private:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;

    class TBenchClock final : public TMillisecondClock {
    public:
        explicit TBenchClock(TBench& Bench)
            : Bench(Bench)
        {
        }
        uint32_t Milliseconds() override;
        void Pause(uint32_t Ms) override { Bench.Advance(uint64_t(Ms) * 1000000u); }

    private:
        TBench& Bench;
    };

    void Tick()
    {
        TimeNs += AccessTime;
        if (IsPaced) [[unlikely]]
            Pace();
    }
    [[gnu::noinline, gnu::cold]] void Pace();
    [[gnu::noinline]] uint8_t OtherIn(uint16_t Port);
    uint8_t LinesWithModel();
    void IdleWhileWaiting();
    void SleepWhileAhead();
    [[gnu::noinline]] void OutputsChanged(uint8_t Value);
    std::chrono::nanoseconds WallElapsed() const;
    uint8_t StatusRegister();
    void ObserveLines()
    {
        if (BenchTrace.Active())
            BenchTrace.Observe(TimeNs, Lines());
    }

    uint8_t Latch = 0;
    uint8_t Control = 0;
    uint64_t TimeNs = 0;
    uint64_t AccessTime = DefaultAccessTimeNs;
    TDeviceModel* Model = nullptr;
    TTrace BenchTrace;
    TBenchClock BenchClock{*this};

    bool IsPaced = false;
    TSystemWallClock SystemWall;
    TWallClock* Wall = &SystemWall;
    std::chrono::nanoseconds WallStart{0};
    uint64_t BenchStart = 0;
    unsigned PaceCountdown = 0;
};
