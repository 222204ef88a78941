#pragma once

#include "CliRequest.h"

#include "sim/SimulatedBench.h"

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
    TCliRun(const TCliRequest& Request, TSession* Session, TSimulatedBench* Sim, std::ostream& Out, std::ostream& Err);

    const TCliRequest& Request;
    // The port's session; only commands that use the port ask for it.
    TSession& Session();
    // The bench, when the run is on one.
    TSimulatedBench* const Sim;
    // Set by a command that a stop signal ended the way "Stop" ends it; the run
    // then completes its files and exits as shells report an interrupt.
    bool Interrupted = false;

    void Line(const std::string& Text);
    // A result field: a string (quoted in JSON) or a number.
    void Field(const std::string& Name, const std::string& Value);
    void Field(const std::string& Name, uint64_t Value);
    // Progress of a long operation, on a terminal only.
    void Progress(const char* What, uint64_t Done, uint64_t Total);
    // A free-form status line that rewrites itself, on a terminal only.
    void Status(const std::string& Text, bool Last);
    // Ends the command's output: the JSON object, with bench time if known.
    void Finish(const std::string& Command, int64_t BenchMs);

private:
    TSession* SessionOfRun;
    std::ostream& Out;
    std::ostream& Err;
    bool Json;
    bool Terminal;
    std::vector<std::pair<std::string, std::string>> Fields; // name, JSON value
};

// One command: how it is called, what it does, which device the bench plugs
// for it (None: it needs no port at all), and the routine that runs it with
// the words after its name.
struct TCliCommand {
    const char* Group;
    const char* Action;
    const char* Synopsis; // the arguments and options after "GROUP ACTION"
    const char* Help;
    size_t MinArguments;
    size_t MaxArguments;
    TSimulatedBench::TDevice Device;
    void (*Run)(TCliRun& Run, const std::vector<std::string>& Arguments);
};

extern const std::vector<TCliCommand> SpiCommands;
extern const std::vector<TCliCommand> LcdCommands;
extern const std::vector<TCliCommand> DecoderCommands;
extern const std::vector<TCliCommand> FlashCommands;

// Reads a whole file; a usage error naming it when it cannot be read.
std::vector<uint8_t> ReadInputFile(const std::string& Path);
// Writes a whole file aside and puts it in place; an error when it cannot.
void WriteOutputFile(const std::string& Path, const std::vector<uint8_t>& Bytes);
