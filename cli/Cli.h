#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class TMillisecondClock;
class TPortBackend;
class TSimulatedBench;

// korvane-cli: the cores' work without a window, on the simulated bench or a
// real port. Arguments as on the command line, without the program name.
// Returns the exit code: 0 done, 1 the device disagreed, 2 usage, an
// unreadable input or an unwritable output, 3 the port, 130 stopped by a
// signal.
int RunCli(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err);
// The same on a bench the caller made and watches; --port other than sim is
// refused.
int RunCliOnBench(
    TSimulatedBench& Sim, const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err);
// The same on a port the caller made, whose waits its clock measures (an
// adapter over a model); --port and the bench's options are refused.
int RunCliOnPort(TPortBackend& Port, TMillisecondClock& Clock, const std::vector<std::string>& Arguments,
    std::ostream& Out, std::ostream& Err);

inline constexpr int ExitDone = 0;
inline constexpr int ExitDeviceDisagreed = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitPortRefused = 3;
inline constexpr int ExitStoppedBySignal = 130;
