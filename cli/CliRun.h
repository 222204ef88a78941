#pragma once

#include "CliRequest.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TSession;

// The device answered other than it should (a verify found a difference, a
// wait timed out); exit code 1.
class TDeviceDisagreed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a command has to work with, and where its results go: plain lines, or
// with --json one object per command.
class TCliRun {
public:
    TCliRun(const TCliRequest& Request, TSession& Session, std::ostream& Out, std::ostream& Err);

    const TCliRequest& Request;
    TSession& Session;

    void Line(const std::string& Text);
    // A result field: a string (quoted in JSON) or a number.
    void Field(const std::string& Name, const std::string& Value);
    void Field(const std::string& Name, uint64_t Value);
    // Progress of a long operation, on a terminal only.
    void Progress(const char* What, uint64_t Done, uint64_t Total);
    // Ends the command's output: the JSON object, with bench time if known.
    void Finish(const std::string& Command, int64_t BenchMs);

private:
    std::ostream& Out;
    std::ostream& Err;
    bool Json;
    bool Terminal;
    std::vector<std::pair<std::string, std::string>> Fields; // name, JSON value
};

// Reads a whole file; a usage error naming it when it cannot be read.
std::vector<uint8_t> ReadInputFile(const std::string& Path);
// Writes a whole file aside and puts it in place; an error when it cannot.
void WriteOutputFile(const std::string& Path, const std::vector<uint8_t>& Bytes);

void RunFlashCommand(TCliRun& Run);
void RunSpiCommand(TCliRun& Run);
