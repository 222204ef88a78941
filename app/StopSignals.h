#pragma once

#include <QObject>
#include <QTimer>

// Ctrl+C or a polite kill ends the program the normal way at any moment, so
// the port is given back and the trace and sound files are completed. The
// signals are caught from the start; the request is acted on by whichever
// event loop runs: the main one, a message box's, or the player's between
// bursts.
void CatchStopSignals();
bool StopSignalled();

// Acts on a stop signal: closes open modal boxes and dialogs, stops a
// playback as "Stop" does (its reset and zeros still go out), and ends the
// main event loop.
class TStopOnSignal final : public QObject {
public:
    explicit TStopOnSignal(int PollMs = 100);

private:
    void Stop();

    QTimer Poll;
    bool Stopping = false;
};
