#pragma once

#include "SimulatedBench.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The bench kept between runs of the command line (the flash keeps its cells
// in its own image), as parts: the port's levels, and one part for each
// device: the LCD's RAM and registers, each decoder's registers, each display
// controller's module, RAM and registers. A run writes back the parts of the
// device it used as the bench holds them now and every other part byte for
// byte as it was read, so a command for one device loses no other's.
class TBenchState {
public:
    // Puts the bench back as the bytes say, and keeps their parts; false,
    // the bench and this as they were, for bytes that are no bench state.
    // The display is loaded when the state holds this run's module (its
    // controller and panel); otherwise it starts at power-on, and
    // DisplayNote names the displays the state held.
    bool Load(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote = nullptr);
    // The state after a run that used Used: its part and the port's levels
    // as Sim holds them, every other part as read.
    std::vector<uint8_t> Bytes(const TSimulatedBench& Sim, TSimulatedBench::TDevice Used) const;

private:
    std::map<std::string, std::vector<uint8_t>> Parts;
};

// Every device's part as Sim holds it, as a new state.
std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim);
bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote = nullptr);
// The most a bench state holds: every display controller's RAM (two 240 x
// 320 TFTs among them), both newer decoders' whole WRAM and the rest, about
// 840 KiB.
inline constexpr uint64_t MostBenchStateBytes = 1u << 20;
