#pragma once

#include <QObject>
#include <QTimer>

// Acts on a stop signal in the window: closes open modal boxes and dialogs,
// stops a playback as "Stop" does (its reset and zeros still go out), and ends
// the main event loop.
class TStopOnSignal final : public QObject {
public:
    explicit TStopOnSignal(int PollMs = 100);

private:
    void Stop();

    QTimer Poll;
    bool Stopping = false;
};
