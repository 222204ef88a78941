#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A program run as a user runs it, in a process of its own, with its standard
// output and error kept in files and its standard input from a file (or a
// pipe the test writes). Every wait has a limit: a limit reached kills the
// process, and the result says so.
class TChildProcess {
public:
    struct TResult {
        int ExitCode = -1; // -1 when killed by a signal or timed out
        bool TimedOut = false;
        std::string Out;
        std::string Err;
        double Seconds = 0; // from the start, or from the last Signal sent
        long PeakRssKiB = 0;
    };

    // Arguments[0] is the program. Input: a path for standard input.
    explicit TChildProcess(const std::vector<std::string>& Arguments, const std::string& Input = "/dev/null");
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return Child; }
    bool Running();
    // Sends a signal and starts the clock that Seconds reports.
    void Signal(int Number);
    // What the process has written to standard output so far.
    std::string OutSoFar() const;
    // Waits for the exit, at most Limit.
    TResult Wait(std::chrono::milliseconds Limit);
    // Waits until Ready says yes or the process ends, at most Limit; false
    // when the limit was reached first.
    template <typename TReady> bool WaitUntil(TReady Ready, std::chrono::milliseconds Limit);

private:
    bool Reap(bool Block);

    std::string Folder;
    pid_t Child = -1;
    bool Ended = false;
    int Status = 0;
    long PeakRssKiB = 0;
    std::chrono::steady_clock::time_point From;
};

template <typename TReady> bool TChildProcess::WaitUntil(TReady Ready, std::chrono::milliseconds Limit)
{
    const auto Until = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < Until) {
        if (Ready() || !Running())
            return true;
        struct timespec Nap {
            0, 5'000'000
        };
        nanosleep(&Nap, nullptr);
    }
    return false;
}

// Runs a program to its end, at most Limit.
TChildProcess::TResult RunChild(const std::vector<std::string>& Arguments,
    std::chrono::milliseconds Limit = std::chrono::seconds(60), const std::string& Input = "/dev/null");

// A file's whole bytes as a string; empty when it cannot be read.
std::string FileText(const std::string& Path);
