#pragma once

#include "SimulatedBench.h"

#include <cstdint>
#include <string>
#include <vector>

// The bench's LCD and decoder as bytes, kept between runs of the command
// line (the flash keeps its cells in its own image): the port's levels, the
// LCD's RAM and registers, the decoder's registers.
std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim);
// Puts the bench back as the bytes say; false, the bench as it was, for
// bytes that are no bench state.
bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes);
// The most a bench state holds.
inline constexpr uint64_t MostBenchStateBytes = 4096;
