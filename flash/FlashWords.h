#pragma once

#include "FlashPlan.h"

#include <cstdint>
#include <string>

// The words the programmer's results are said in, the same on the command
// line and in the window.

// "0x0FFFFF": an address as the messages show it.
std::string HexAddress(uint64_t Address);
// "0x001000..0x001FFF", or "nothing".
std::string SpanText(uint64_t From, uint64_t Count);

struct TFlashChip;
// "EF 40 14  Winbond W25Q80DV, 1 MiB" (its size as `flash parts` says it), with "(an ID in no table)" or the
// ambiguity and what names the part said after it.
std::string ChipText(const TFlashChip& Chip, const std::string& NamesWhich = "--flash-chip names which");

std::string ReadText(uint64_t Count, uint64_t Offset);
// "wrote 5000 bytes at 0x010000"; of several spans, "wrote 5100 bytes in 3
// ranges from 0x000100 to 0x0F0003". Done: "wrote", "verified".
std::string SpansText(const std::string& Done, const std::vector<TFlashSpan>& Spans);
std::string WroteText(uint64_t Count, uint64_t Offset);
std::string VerifiedText(uint64_t Count, uint64_t Offset);
std::string VerifyFailedText(uint32_t Difference);
// What a plan changes, in the user's terms, a line each: the ranges whose
// bytes change, and what it erases (and programs back).
std::string ChangesText(const TFlashPart& Part, const TFlashPlan& Plan);
// "erased the chip", "erased the sector 0x001000..0x001FFF", "erased the
// block ... (64 KiB)", "erased 0x000000..0x01FFFF (2 blocks)".
std::string ErasedText(const TFlashPlan& Plan);
std::string ProtectionSetText(const std::string& Protection);
std::string ProtectionClearedText(const std::string& Protection);
std::string ProtectionLockedText(const std::string& Protection, const std::string& Locked);

// What a stop left, after "stopped" and its cause: "after reading
// 0x000000..0x00FFFF (65536 of 1048576 bytes)".
std::string StoppedReadingText(uint64_t Offset, uint64_t Done, uint64_t Total);
// "before the erase began", "after erasing 0x000000..0x00FFFF".
std::string StoppedErasingText(const TFlashPlan& Plan, uint64_t Done);
std::string StoppedVerifyingText(uint64_t Offset, uint64_t Done);
