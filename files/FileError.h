#pragma once

#include <functional>
#include <stdexcept>

#include <string>

// A file that cannot be read or written as asked; the text names the path and
// the cause, ready for the user.
class TFileError : public std::runtime_error {
public:
    explicit TFileError(const std::string& Text)
        : std::runtime_error(Text)
        , Why(Text)
    {
    }
    TFileError(const std::string& Text, std::string Cause)
        : std::runtime_error(Text)
        , Why(std::move(Cause))
    {
    }
    // The cause alone ("Permission denied", "it is a folder"), for a caller
    // that names the file in words of its own.
    const std::string& Cause() const { return Why; }

private:
    std::string Why;
};

// A wait on a FIFO, pipe or device (no writer or reader yet, a slow peer)
// ended because a stop was asked for.
class TFileWaitStopped : public std::runtime_error {
public:
    // Waiting says what was waited for: "reading X", "waiting for a reader of X".
    explicit TFileWaitStopped(const std::string& Waiting)
        : std::runtime_error("stopped while " + Waiting)
        , What(Waiting)
    {
    }
    const std::string& Waiting() const { return What; }

private:
    std::string What;
};

// The name that stands for standard input, or standard output, where a file
// is read or written.
inline constexpr const char* StandardStream = "-";

// Asked while waiting on a file: true ends the wait.
using TStopQuery = std::function<bool()>;
