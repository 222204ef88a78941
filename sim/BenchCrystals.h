#pragma once

#include <array>
#include <cstdint>

// The crystals the decoder's board may carry, named in MHz as the program
// names them.
struct TBenchCrystal {
    const char* Mhz;
    uint32_t Hz;
};

inline constexpr std::array<TBenchCrystal, 2> BenchCrystals = {{{"12.288", 12'288'000}, {"24.576", 24'576'000}}};
