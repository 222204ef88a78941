#include "InputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int WaitSliceMs = 100;
}

TInputStream::TInputStream(std::string Path)
    : Named(std::move(Path))
{
    struct stat Found { };
    const bool Standard = Named == StandardStream;
    if (Standard) {
        Named = "standard input";
        if (fstat(STDIN_FILENO, &Found) != 0)
            Fail(errno);
    } else if (stat(Named.c_str(), &Found) != 0) {
        Fail(errno);
    }
    if (S_ISDIR(Found.st_mode))
        throw TFileError("cannot read " + Named + ": it is a folder", "it is a folder");
    // Standard input, named "-" or by a path (/dev/stdin), is read through
    // the program's own descriptor: opened anew, a pipe whose writer has
    // already left would look as if its writer had not come yet.
    struct stat Input { };
    if (Standard
        || (fstat(STDIN_FILENO, &Input) == 0 && Input.st_dev == Found.st_dev && Input.st_ino == Found.st_ino
            && !S_ISREG(Found.st_mode))) {
        Descriptor = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (Descriptor < 0 || fcntl(Descriptor, F_SETFL, fcntl(Descriptor, F_GETFL) | O_NONBLOCK) != 0)
            Fail(errno);
    } else {
        // Not blocking, so that opening a FIFO does not wait for its writer.
        Descriptor = open(Named.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (Descriptor < 0)
            Fail(errno);
    }
    if (fstat(Descriptor, &Found) != 0)
        Fail(errno);
    Regular = S_ISREG(Found.st_mode);
    Fifo = S_ISFIFO(Found.st_mode);
    if (Regular)
        OpenedSize = static_cast<uint64_t>(Found.st_size);
}

TInputStream::~TInputStream()
{
    if (Descriptor >= 0)
        close(Descriptor);
}

void TInputStream::Fail(int Error) const
{
    throw TFileError("cannot read " + Named + ": " + std::strerror(Error), std::strerror(Error));
}

size_t TInputStream::Read(uint8_t* Buffer, size_t Max, int WaitMs)
{
    if (Ended || Max == 0)
        return 0;
    for (;;) {
        const ssize_t Got = read(Descriptor, Buffer, Max);
        if (Got > 0) {
            Done += static_cast<uint64_t>(Got);
            return static_cast<size_t>(Got);
        }
        if (Got == 0) {
            // A FIFO that never had a writer reads as ended too; poll tells
            // the two apart, as it reports no hang-up before a writer came,
            // and waits for one meanwhile. A device that reads nothing
            // (/dev/null) has ended, however ready poll finds it.
            if (Fifo) {
                pollfd Wait{Descriptor, POLLIN, 0};
                const int Ready = poll(&Wait, 1, WaitMs);
                if (Ready == 0 || (Ready < 0 && errno == EINTR))
                    return 0;
                if (Ready > 0 && (Wait.revents & POLLIN))
                    continue;
            }
            Ended = true;
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            Fail(errno);
        pollfd Wait{Descriptor, POLLIN, 0};
        const int Ready = poll(&Wait, 1, WaitMs);
        if (Ready < 0 && errno != EINTR)
            Fail(errno);
        if (Ready <= 0)
            return 0;
    }
}

bool TInputStream::AtEnd()
{
    if (Ended || !Regular)
        return Ended;
    struct stat Now { };
    if (fstat(Descriptor, &Now) == 0 && Done >= static_cast<uint64_t>(Now.st_size))
        Ended = true;
    return Ended;
}

std::vector<uint8_t> ReadWholeInput(
    const std::string& Path, uint64_t Most, const std::string& Limit, const TStopQuery& Stop)
{
    TInputStream Input(Path);
    if (Input.Size() && *Input.Size() > Most)
        throw TFileError(Path + " holds " + std::to_string(*Input.Size()) + " bytes, more than " + Limit);
    std::vector<uint8_t> Bytes;
    uint8_t Buffer[1 << 16];
    while (!Input.AtEnd()) {
        if (Stop && Stop())
            throw TFileWaitStopped("reading " + Path);
        const size_t Got = Input.Read(Buffer, sizeof Buffer, WaitSliceMs);
        if (Bytes.size() + Got > Most)
            throw TFileError(Path + " holds more than " + Limit);
        Bytes.insert(Bytes.end(), Buffer, Buffer + Got);
    }
    return Bytes;
}
