#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// A picture's 504 display-RAM bytes, bank by bank and column by column, bit k
// set where pixel (x, 8b + k) is on.
std::array<uint8_t, 504> ScreenBytes(const std::function<bool(int X, int Y)>& IsOn);

// Assembler text of those bytes: 63 lines ".db   0x.., ..." of eight items,
// each line ended by CR LF.
std::string DbExportText(const std::array<uint8_t, 504>& Bytes);
