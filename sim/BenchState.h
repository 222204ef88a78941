#pragma once

#include "SimulatedBench.h"

#include <cstdint>
#include <string>
#include <vector>

// The bench's LCD, decoder and display as bytes, kept between runs of the
// command line (the flash keeps its cells in its own image): the port's
// levels, the LCD's RAM and registers, the decoder's registers, the
// display's module, RAM and registers.
std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim);
// Puts the bench back as the bytes say; false, the bench as it was, for
// bytes that are no bench state. A display kept for another controller or
// panel than the bench's now is left at power-on, and DisplayNote says so.
bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote = nullptr);
// The most a bench state holds: a 240 x 320 TFT's RAM and the rest.
inline constexpr uint64_t MostBenchStateBytes = 1u << 20;
