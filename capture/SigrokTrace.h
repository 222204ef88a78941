#pragma once

#include "sim/Trace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A sigrok session (.sr) of the seven lines, made by libsigrok's own srzip
// output: one sample a step, so every change a step apart keeps its edge.
// The library writes the file by its name, so Path is best a private one.
class TSigrokTrace final : public TTraceSink {
public:
    TSigrokTrace(std::string Path, uint64_t StepNs);
    ~TSigrokTrace() override;
    TSigrokTrace(const TSigrokTrace&) = delete;
    TSigrokTrace& operator=(const TSigrokTrace&) = delete;

    void Start(uint64_t TimeNs, uint8_t Lines) override;
    void Change(uint64_t TimeNs, uint8_t Lines) override;
    // Ends the session; a TFileError with the library's reason when any part
    // of it could not be written.
    void Finish();
    // Bench time of the first change that had to share its sample with the
    // one before.
    std::optional<uint64_t> FirstSharedNs() const { return SharedNs; }

private:
    void Fill(uint64_t UpTo);
    void Send();

    struct TLibrary;
    std::unique_ptr<TLibrary> Library;
    std::string Path;
    uint64_t StepNs;
    std::optional<uint64_t> SharedNs;
    uint64_t StartNs = 0;
    uint64_t Written = 0; // samples given, sent or waiting
    uint64_t LastChange = 0; // the sample of the latest change
    uint64_t LastNs = 0;
    uint8_t Level = 0;
    std::string Failure;
};
