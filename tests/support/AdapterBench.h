#pragma once

#include "port/EngineHost.h"
#include "sim/SimulatedBench.h"

#include <cstdint>
#include <string>

// The bench's chips as an adapter model drives them: the adapter's pins
// become the seven lines, and time is what the model says the adapter takes
// (its USB transfers, its commands). Every access costs nothing of its own.
class TAdapterBench {
public:
    explicit TAdapterBench(TSimulatedBench& Sim);

    TSimulatedBench& Sim;
    // The five outputs, as the data register's bits hold them.
    void Drive(uint8_t Outputs);
    uint8_t Driven() const { return Outputs; }
    bool SerialOut();
    bool DataRequest();
    void Spend(uint64_t Ns) { Sim.Bench.Advance(Ns); }
    uint64_t NowNs() const { return Sim.Bench.NowNs(); }

    // The time the host's waits and pauses measure, on the bench: a reading
    // costs the host a microsecond, as a real clock reading and the loop
    // around it would.
    TMillisecondClock& Clock() { return HostClock; }

private:
    class THostClock final : public TMillisecondClock {
    public:
        explicit THostClock(TAdapterBench& Bench)
            : Bench(Bench)
        {
        }
        uint32_t Milliseconds() override;
        void Pause(uint32_t Ms) override { Bench.Spend(uint64_t(Ms) * 1'000'000); }

    private:
        TAdapterBench& Bench;
    };

    uint8_t Outputs = 0;
    THostClock HostClock{*this};
};

// How a model fails, as a test asks it to.
struct TAdapterFault {
    enum class TKind { None, Missing, Busy, NotPermitted, LostAfterBytes, SilentAfterBytes };
    TKind Kind = TKind::None;
    uint64_t Bytes = 0; // for the Lost and Silent kinds: bytes written before
};
