#pragma once

#include "files/FilesApart.h"
#include "sim/SimulatedBench.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

class TSession;

// The ways a run ends besides success, one exit code each.
// Usage, an unreadable input or an unwritable output: exit code 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The device answered other than it should (a verify found a difference, a
// wait timed out): exit code 1.
class TDeviceDisagreed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The port could not be opened or refused an access: exit code 3.
class TPortRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A stop signal ended the work; the text says what was done: exit code 130.
class TStoppedBySignal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a command's results go: plain lines, or with --json one object per
// command whose fields are written as they come, so a large read streams.
class TCliRun {
public:
    // Terminal: standard error is one, so the progress and status lines are
    // drawn; ProgressAlways draws the progress line on anything (--progress).
    TCliRun(bool Json, std::ostream& Out, std::ostream& Err, bool Terminal, bool ProgressAlways = false);

    // The port's session and the bench, once the rig has them.
    TSession& Session();
    TSimulatedBench* Sim = nullptr;
    void Attach(TSession* NewSession, TSimulatedBench* NewSim);
    // The flash part the run knows without asking the chip: the bench's, or
    // on a real port the one --flash-chip names; none otherwise.
    const TFlashPart* KnownFlashPart = nullptr;

    // Names the command of the JSON object, which opens with its first field.
    void Begin(const std::string& Command);
    // What (an option, or OUT) writes to Path: where that is standard output,
    // the plain lines and the JSON object go to standard error instead. Said
    // before anything is printed and before the file is opened; a second
    // output there, or a file that is already an input or another output
    // (the same name, a link to it), is a usage error.
    void OutputTo(const std::string& Path, const std::string& What);
    // What (FILE, CAPTURE) reads Path: said before it is read.
    void InputFrom(const std::string& Path, const std::string& What);
    // A line of plain output (UTF-8; control characters escaped).
    void Line(const std::string& Text);
    // A notice on standard error that is no failure.
    void Note(const std::string& Text);
    // JSON fields: UTF-8 text, Latin-1 text from a file, a number, a flag,
    // or a value already written as JSON.
    void Field(const std::string& Name, const std::string& Utf8);
    void Field(const std::string& Name, uint64_t Value);
    void FlagField(const std::string& Name, bool Value);
    void JsonField(const std::string& Name, const std::string& Json);
    // A text field written piece by piece; a new field or the end closes it.
    void BeginTextField(const std::string& Name);
    void AppendText(const std::string& Utf8);
    // Progress of a long operation, one line on standard error (percent,
    // bytes or another unit, rate, time left) at most ten times a second,
    // cleared when done; on a terminal only, unless asked for always.
    void Progress(const char* What, uint64_t Done, uint64_t Total, const char* Unit = "bytes");
    // A free-form status line that rewrites itself, on a terminal only.
    void Status(const std::string& Text, bool Last);
    // Ends the command's output: the JSON object, with bench time if known,
    // and the reason when the run failed.
    void Finish(int64_t BenchMs, const std::string& Failure = {});
    // Raised when standard output can take no more (a closed pipe, a full
    // disk), naming the cause.
    void CheckOutput();
    // What is still buffered written out, and checked.
    void FlushOutput();

    bool IsJson() const { return Json; }

private:
    void CloseTextField();
    void Written();
    void ClearProgress();
    // Where lines and the JSON object go; the object opened at its first use.
    std::ostream& Printed() { return DataOnOut ? Err : Out; }
    std::ostream& Object();

    TSession* SessionOfRun = nullptr;
    std::ostream& Out;
    std::ostream& Err;
    bool Json;
    bool Terminal;
    bool ProgressAlways;
    std::string ProgressWhat;
    std::chrono::steady_clock::time_point ProgressStart;
    std::chrono::steady_clock::time_point ProgressDrawn;
    bool ProgressShown = false;
    std::string CommandName;
    bool Begun = false;
    bool Opened = false;
    int OutCause = 0; // errno of the first failed write to standard output
    bool DataOnOut = false;
    std::string OutputOnOut;
    bool InTextField = false;
    bool TextFieldEmpty = true;
    TFilesApart Files;
};

// One command as the command line chose it: which device the bench plugs for
// it (None: it needs no port, or replays a capture into Replays), whether it may change the flash's cells (so
// --flash-image is written back), what it does before the port opens (read
// and check its inputs, check its outputs) and its work on the port.
struct TCliCommand {
    std::string Name;
    TSimulatedBench::TDevice Device = TSimulatedBench::TDevice::None;
    bool ChangesFlash = false;
    std::function<void(TCliRun&)> Prepare;
    std::function<void(TCliRun&)> Run;
    // The chip a capture is replayed into: no port, but the bench's files.
    TSimulatedBench::TDevice Replays = TSimulatedBench::TDevice::None;
    // Lets go of the bus at the end, however the run ends (a programmer's
    // clip in circuit): chip enable high, then every line an input.
    bool ReleasesLines = false;
    // What the command makes of the bench before its state is loaded (the
    // display's controller and panel).
    std::function<void(TSimulatedBench&)> SetUpBench = nullptr;
    // Set by a command that only plans what it would change (--dry-run):
    // then it changes nothing, and the flash image is opened as for reading.
    const bool* DryRun = nullptr;

    bool MayChangeFlash() const { return ChangesFlash && !(DryRun && *DryRun); }
};
