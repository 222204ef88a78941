#pragma once

#include "CliRun.h"
#include "files/KeptFile.h"

#include "capture/TraceFile.h"
#include "port/Session.h"
#include "sim/BenchState.h"
#include "sim/SimulatedBench.h"
#include "sound/WavFileSink.h"

#include <CLI/App.hpp>

#include <memory>
#include <optional>
#include <string>

// The options every command takes, before or after its name.
struct TRigOptions {
    std::string Port = "sim";
    std::string FlashImage;
    std::string Trace;
    std::string SoundFile;
    std::string BenchCrystal;
    std::optional<TVs10xxStraps> BenchStraps;
    std::string PortReads = "cached";
    std::optional<uint64_t> AccessTimeNs;
    bool BenchLog = false;
    bool Json = false;
    std::string FlashChip;
    bool FlashProtected = false;
    bool Progress = false;
    std::string LcdImage;
    std::string BenchState;

    // As given on the command line, to refuse any a command cannot use.
    CLI::Option* PortOption = nullptr;
    CLI::Option* PortReadsOption = nullptr;
    CLI::Option* FlashImageOption = nullptr;
    CLI::Option* TraceOption = nullptr;
    CLI::Option* SoundFileOption = nullptr;
    CLI::Option* AccessTimeOption = nullptr;
    CLI::Option* BenchLogOption = nullptr;
    CLI::Option* BenchCrystalOption = nullptr;
    CLI::Option* BenchStrapsOption = nullptr;
    CLI::Option* FlashChipOption = nullptr;
    CLI::Option* FlashProtectedOption = nullptr;
    CLI::Option* LcdImageOption = nullptr;
    CLI::Option* BenchStateOption = nullptr;
    std::vector<CLI::Option*> BenchOnly() const;
    // The bench's flash part: --flash-chip's, else the default one.
    const TFlashPart& BenchFlashPart() const;

    void AddTo(CLI::App& App);
};

// What a caller may give a run instead of what --port names: a bench it
// watches, or a port of its own with the clock its waits measure (an adapter
// over a model, in tests).
struct TGivenPlace {
    TSimulatedBench* Bench = nullptr;
    TPortBackend* Port = nullptr;
    TMillisecondClock* Clock = nullptr;
};

// What a run works on: the bench and what hangs on it, or a real port; the
// session over it; the flash image and the files the bench writes. Every
// file is checked and opened before the port.
class TRig {
public:
    // The files first, then the port.
    TRig(const TRigOptions& Options, const TCliCommand& Command, const TGivenPlace& Given, TCliRun& Run);
    ~TRig();
    TRig(const TRig&) = delete;
    TRig& operator=(const TRig&) = delete;

    TSimulatedBench* Sim() { return Bench; }
    bool PortOpened() const { return Session != nullptr; }
    // The bench time since the port opened, in ms; -1 on a real port.
    int64_t BenchMs() const;
    // After success: the image written back and the records completed.
    void Complete(TCliRun& Run);
    // After a run that reached the device and failed or was stopped: the
    // trace and the sound, which show what happened, are completed; the
    // image stays as it was.
    void CompleteRecords(TCliRun& Run);
    // What a failed or stopped run left unsaved, for its message: "" or
    // "; the flash image X was left as it was".
    std::string Unsaved(const TCliCommand& Command) const;

private:
    void OpenFiles(const TRigOptions& Options, const TCliCommand& Command, TCliRun& Run);
    void OpenBench(const TRigOptions& Options, TSimulatedBench& Sim, const TCliCommand& Command, TCliRun& Run);
    void OpenSystemPort(const TRigOptions& Options);
    void OpenGivenPort(const TGivenPlace& Given);
    void OpenSession(std::unique_ptr<TSession> Opened, const std::string& Port);

    std::optional<TSimulatedBench> OwnBench;
    TSimulatedBench* Bench = nullptr;
    std::unique_ptr<TSession> Session;
    bool ReleasesLines = false;
    std::optional<TKeptFile> Image;
    std::string ImagePath;
    std::optional<TKeptFile> State;
    std::string StatePath;
    TBenchState KeptBench;
    std::unique_ptr<TOutputFile> Glass;
    std::string GlassPath;
    bool FlashChanges = false;
    std::optional<TTraceFile> Trace;
    std::optional<TWavFileSink> SoundFile;
    std::string SoundPath;
    uint64_t StartNs = 0;
};

// Refuses a global option the command cannot use: a port option for a
// command without a port, a bench option on a real port, a device's option
// for another device.
void CheckOptionsApply(const TRigOptions& Options, const TCliCommand& Command);
