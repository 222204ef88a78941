#pragma once

#include "FileError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

// An output the program writes, safe against losing what was there.
//
// A regular file or a new path is written aside, in a hidden file beside it,
// and put in place by Commit with the mode and owner of the file it replaces;
// until then the target is untouched, and an output never committed leaves
// nothing behind. Where the owner could not be kept (another user's file) or
// the folder takes no new file, Commit copies into the file in place instead.
// A device, FIFO or other special file is opened and written as it is, never
// replaced. A symbolic link is followed, and the file it names is the target.
//
// "-" is standard output, written as it is.
//
// Opening checks all that can be checked before any work is done; every
// failure is a TFileError naming the path and the cause.
// Whether Path is the program's standard output: "-", or a name of the file
// it goes to (/dev/stdout).
bool IsStandardOutput(const std::string& Path);

class TOutputFile {
public:
    // Waits for a FIFO's reader until one comes or Stop says to give up
    // (TFileWaitStopped).
    explicit TOutputFile(std::string Path, TStopQuery Stop = {});
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    const std::string& Path() const { return Named; }
    bool IsSpecial() const { return Special; }
    // Bytes already written can be written again (not a pipe or FIFO).
    bool Seekable() const { return CanSeek; }

    void Write(const void* Bytes, size_t Count);
    void WriteAt(uint64_t Offset, const void* Bytes, size_t Count);
    // Puts a regular file in place, flushed to the disk. Once only.
    void Commit();

private:
    [[noreturn]] void Fail(const char* Doing, int Error) const;
    void OpenSpecial();
    void OpenAside();
    void CopyInPlace();

    std::string Named;
    std::string Target;
    std::string Aside;
    TStopQuery Stop;
    int Descriptor = -1;
    bool Special = false;
    bool CanSeek = true;
    bool Replaces = false;
    bool InPlace = false;
    bool Committed = false;
    struct stat Replaced { };
};
