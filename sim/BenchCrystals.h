#pragma once

#include <array>
#include <cstdint>

// The crystals the decoder's board may carry, named in MHz as the program
// names them.
struct TBenchCrystal {
    const char* Mhz;
    uint32_t Hz;
};

// The VS1001's board carries either; the VS1003's and VS1053b's carry the
// one their CLOCKF settings are made for, and nothing else is offered.
inline constexpr std::array<TBenchCrystal, 2> BenchCrystals = {{{"12.288", 12'288'000}, {"24.576", 24'576'000}}};
inline constexpr TBenchCrystal Vs10xxBoardCrystal = BenchCrystals[0];
