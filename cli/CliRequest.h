#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A usage error, worded for the user; exit code 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line taken apart: the command's words, and every --option with
// its value ("" for a flag).
struct TCliRequest {
    std::vector<std::string> Words;
    std::map<std::string, std::string> Options;

    bool Has(const std::string& Name) const { return Options.count(Name) != 0; }
    std::string Text(const std::string& Name, const std::string& Default = {}) const;
    // A number in decimal or 0x hexadecimal; Default when the option is absent.
    uint64_t Number(const std::string& Name, uint64_t Default) const;
};

// A number in decimal or 0x hexadecimal, at most Most; a usage error naming
// What when Word is none.
uint64_t ParseNumber(const std::string& What, const std::string& Word, uint64_t Most = UINT64_MAX);

// Options that take a value; any other --option is a flag.
TCliRequest ParseCliRequest(const std::vector<std::string>& Arguments);
