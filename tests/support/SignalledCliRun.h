#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSimulatedBench;

// What a run of korvane-cli stopped by a signal left.
struct TSignalledCliRun {
    bool Ended = false; // the child lived to say it all (no crash, no other exit)
    int ExitCode = -1;
    size_t Sent = 0; // the commands of the awaited opcode on the wire in all
    std::string Out;
    std::string Err;
    std::string Kept; // what Keep read of the bench after the run
};

// Runs korvane-cli with Arguments on a simulated bench of its own, in a
// process of its own (the stop flag is process-wide), and raises Signal once
// the Nth command of Opcode has gone out: a user's Ctrl+C, kill or closed
// terminal at one exact point. Keep, when given, reads the bench the run left.
TSignalledCliRun RunCliSignalledAt(const std::vector<std::string>& Arguments, uint8_t Opcode, unsigned Nth, int Signal,
    const std::function<std::string(TSimulatedBench&)>& Keep = {});
