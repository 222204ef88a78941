#pragma once

#include "FileError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An input read as its bytes come: a regular file, or a pipe, FIFO or device,
// which is waited on without spinning (a FIFO may have no writer yet). A
// regular file ends at the size it has when reached, so one that grows while
// it is read is read on, and one cut short ends where it now stops. Failures
// are TFileErrors naming the path and the cause.
class TInputStream {
public:
    explicit TInputStream(std::string Path);
    ~TInputStream();
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    const std::string& Path() const { return Named; }
    // Up to Max bytes; 0 when a pipe, FIFO or device had nothing within
    // WaitMs, and then AtEnd() says whether more may come.
    size_t Read(uint8_t* Buffer, size_t Max, int WaitMs);
    bool AtEnd();
    // A regular file's size when it was opened; nothing for a stream.
    std::optional<uint64_t> Size() const { return OpenedSize; }
    uint64_t Position() const { return Done; }

private:
    [[noreturn]] void Fail(int Error) const;

    std::string Named;
    int Descriptor = -1;
    bool Regular = false;
    bool Fifo = false; // or a pipe
    bool Ended = false;
    std::optional<uint64_t> OpenedSize;
    uint64_t Done = 0;
};

// The whole of an input of at most Most bytes. A regular file larger than
// that is refused by its size before it is read; a stream once it outgrows it.
// Limit names the bound in the refusal ("the chip's 1048576 bytes"). A stop
// while waiting on a stream is a TFileWaitStopped.
std::vector<uint8_t> ReadWholeInput(
    const std::string& Path, uint64_t Most, const std::string& Limit, const TStopQuery& Stop = {});
