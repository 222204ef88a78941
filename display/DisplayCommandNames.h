#pragma once

#include <cstdint>

// The name the TFT controllers' data sheets give a command byte of the MIPI
// set they share ("CASET"), or nullptr for one they name otherwise.
const char* TftCommandName(uint8_t Command);
