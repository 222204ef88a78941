#pragma once

#include "flash/FlashWords.h"

#include <CLI/App.hpp>

#include <cstdint>
#include <optional>
#include <string>

// How a number's range is shown: an address or size in hexadecimal above
// 0xFFFF, anything else (a time, a level) in decimal.
enum class TNumberKind { Count, Address };

// Word as a number korvane-cli takes: decimal, or hexadecimal after 0x.
std::optional<uint64_t> NumberOf(const std::string& Word);

// A number as korvane-cli takes it: decimal, or hexadecimal after 0x; a
// leading zero is decimal. Outside Least..Most, or anything else, is a usage
// error naming What.
uint64_t ParseNumber(const std::string& What, const std::string& Word, uint64_t Least, uint64_t Most,
    TNumberKind Kind = TNumberKind::Count);

// An option ("--offset") or a positional argument ("LEFT") taking such a
// number.
CLI::Option* AddNumber(CLI::App& App, const std::string& Name, std::optional<uint64_t>& Target, uint64_t Least,
    uint64_t Most, const std::string& Help, TNumberKind Kind = TNumberKind::Count);
