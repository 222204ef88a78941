#pragma once

#include "PortOption.h"

#include "capture/TraceFile.h"
#include "files/KeptFile.h"
#include "sim/SimulatedBench.h"
#include "sound/WavFileSink.h"

#include <QString>

#include <optional>

// One run of the program once its command line is parsed. Made before Qt is
// up: the port the line names is chosen and the trace and sound files are
// checked, so a wrong name or an unwritable file is said without a display.
// Run (with Qt up) opens the windows and runs the event loop until the user or
// a stop signal ends it, then completes the files. Messages for the user go to
// standard error.
class TProgram {
public:
    explicit TProgram(const TCommandLine& Line);
    // Why the run cannot start; empty when it can.
    const QString& Problem() const { return Refusal; }
    // Returns the exit code.
    int Run();
    // The port chosen in the window's Port menu, which ended the run to start
    // again on it; empty when the run ended otherwise.
    const QString& PortChosen() const { return Chosen; }

private:
    const TCommandLine& Line;
    QString Refusal;
    QString Chosen;
    TSimulatedBench Sim;
    TPortChoice Port;
    std::optional<TTraceFile> Trace;
    std::optional<TWavFileSink> SoundFile;
    std::optional<TKeptFile> Image;
};
