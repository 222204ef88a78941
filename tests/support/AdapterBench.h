#pragma once

#include "port/EngineHost.h"
#include "sim/SimulatedBench.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The bench's chips as an adapter model drives them: the adapter's pins
// become the seven lines, and time is what the model says the adapter takes
// (its USB transfers, its commands). Every access costs nothing of its own.
class TAdapterBench {
public:
    explicit TAdapterBench(TSimulatedBench& Sim);

    TSimulatedBench& Sim;
    // The adapter's pins set: Levels of the five lines as the data
    // register's bits hold them, Driven which of them are outputs. A line no
    // pin drives keeps the level it had (the wiring holds it; in a circuit the
    // target's own master takes it over).
    void Drive(uint8_t Levels, uint8_t Driven);
    void Drive(uint8_t Levels) { Drive(Levels, 0x1F); }
    // The same from an adapter's pins: Wiring holds its pin for each line in
    // the data register's order (SCL, SI, RES, CE, D/C).
    void DrivePins(const std::array<uint8_t, 5>& Wiring, uint8_t Pins, uint8_t Direction);
    uint8_t Driven() const { return Outputs; }

    // What the pins did, as the tests check it: chip enable's level the
    // first time it was driven, whether any line is driven now, and chip
    // enable's level when the last line stopped being driven.
    std::optional<bool> FirstChipEnableDriven;
    bool AnyDriven = false;
    std::optional<bool> ChipEnableWhenReleased;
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
    uint8_t DrivenLines = 0;
    THostClock HostClock{*this};
};

// How a model fails, as a test asks it to.
struct TAdapterFault {
    enum class TKind { None, Missing, Busy, NotPermitted, LostAfterBytes, SilentAfterBytes, LostAtTransfer };
    TKind Kind = TKind::None;
    uint64_t Bytes = 0; // for the Lost and Silent kinds: bytes written before
    uint64_t Transfer = 0; // for LostAtTransfer: the OUT transfer (from 1) that finds it gone
};
