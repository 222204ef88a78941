#pragma once

#include "SigrokTrace.h"
#include "VcdWriter.h"

#include "files/OutputFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The bench's trace as viewers open it, in steps no finer than the access
// time at its start needs: a sigrok session when the name ends in ".sr" and
// the file is a regular one, else VCD (a pipe, FIFO or device cannot take a
// session, which is a zip archive). A regular file is put in place only by
// a successful Finish.
class TTraceFile final : public TTraceSink {
public:
    // Throws TFileError when Path cannot be written.
    TTraceFile(const std::string& Path, uint64_t AccessTimeNs, TStopQuery Stop = {});
    ~TTraceFile() override;
    TTraceFile(const TTraceFile&) = delete;
    TTraceFile& operator=(const TTraceFile&) = delete;

    void Start(uint64_t TimeNs, uint8_t Lines) override;
    void Change(uint64_t TimeNs, uint8_t Lines) override;
    // A TFileError, with the target untouched, when any part could not be
    // written.
    void Finish();

    // What the reader of the file should know: that a session was asked and
    // VCD is written (known once open), that changes came closer together
    // than its steps (known as it goes).
    std::optional<std::string> WrittenAsVcd() const;
    std::optional<std::string> StepsShared() const;

private:
    void Install();

    std::string Path;
    TTraceStep Step;
    std::optional<TVcdFile> Vcd;
    std::unique_ptr<TOutputFile> File;
    std::string Folder; // private, where the library writes the session
    std::optional<TSigrokTrace> Session;
    bool AsVcd = false;
};
