#pragma once

#include "files/FileError.h"

#include <cstddef>
#include <memory>
#include <string>

// A sigrok session file (.sr, as PulseView and sigrok-cli keep captures) read
// through libsigrok and given as the VCD text it stands for: each enabled
// logic channel a one-bit signal under its own name, times in nanoseconds
// from the sample rate, a change written only where a level changes. The
// library plays the session on a thread of its own and its samples come over
// a short queue, so a long capture streams.
class TSigrokCapture {
public:
    // Raises TFileError with the library's reason when the file is no
    // session it can read, or with ours where it claims what no analyser
    // holds. Stop asked while samples are awaited raises TCaptureStopped.
    explicit TSigrokCapture(const std::string& Path, TStopQuery Stop = {});
    ~TSigrokCapture();
    TSigrokCapture(const TSigrokCapture&) = delete;
    TSigrokCapture& operator=(const TSigrokCapture&) = delete;

    // The next VCD text, at most Max bytes; 0 at the end. Raises TFileError
    // when the library fails half-way.
    size_t Read(char* Buffer, size_t Max);

    // Whether a path names a session file: it ends in ".sr", any case.
    static bool IsSessionFileName(const std::string& Path);

private:
    struct TSession;
    std::unique_ptr<TSession> Session;
};
