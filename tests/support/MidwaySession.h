#pragma once

#include "AnalyserCapture.h"

#include "chips/FlashParts.h"

#include <cstdint>
#include <vector>

// A flash session a logic analyser caught half-way: the tail of a byte, the
// chip's ID, a status showing write enable left on, cells written before the
// capture read, a sector erased and a page programmed in the part's real
// times, then read back as ReadBack.
namespace Midway {

inline const std::vector<uint8_t> Written = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23, 0x45, 0x67};
inline const std::vector<uint8_t> Before = {0xDE, 0xAD, 0xBE, 0xEF};
inline constexpr uint32_t WrittenAt = 0x1000;
inline constexpr uint32_t BeforeAt = 0x3000;

// Opcode, a 3-byte address and Data.
std::vector<uint8_t> Command(uint8_t Opcode, uint32_t At, const std::vector<uint8_t>& Data = {});
void Record(TAnalyserCapture& Capture, const TFlashPart& Part, const std::vector<uint8_t>& ReadBack);
// What a chip that took the program reads back: Written, then erased cells.
std::vector<uint8_t> ReadBack();

} // namespace Midway
