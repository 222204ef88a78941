#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TSession;

// The programmer's core as the tests drive it in one call each: the chip
// identified, the job done by its plan, the chip set back.
std::array<uint8_t, 3> ReadFlashId(TSession& Session);
uint8_t ReadFlashStatus(TSession& Session);
std::vector<uint8_t> ReadFlash(TSession& Session, uint32_t Address, uint32_t Length);
void WriteFlash(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, uint32_t TimeoutMs = 3000);
std::optional<uint32_t> VerifyFlash(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data);
// Erases the smallest blocks that hold Length bytes from Offset.
void EraseFlash(TSession& Session, uint32_t Offset, uint32_t Length, uint32_t TimeoutMs = 3000);
