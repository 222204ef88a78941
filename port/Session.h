#pragma once

#include "EngineHost.h"
#include "PortBackend.h"

#include <functional>
#include <memory>

// One run's hold on the bus: the port backend every access goes to, the clock
// that waits and pauses measure, and the message pump that long actions call
// between bursts. Pages, core routines and the engine are handed a session;
// two sessions share nothing.
class TSession {
public:
    // A port the session owns, timed by the system clock.
    explicit TSession(std::unique_ptr<TPortBackend> Port);
    // A port and a clock whose owner keeps them alive as long as the session
    // (the simulated bench and its clock).
    TSession(TPortBackend& Port, TMillisecondClock& Clock);
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TPortBackend& Port() { return *Backend; }
    TMillisecondClock& Clock() { return *ClockSource; }

    // Without a pump, processing messages does nothing (no window, no loop).
    void SetMessagePump(std::function<void()> NewPump) { Pump = std::move(NewPump); }
    void ProcessMessages()
    {
        if (Pump)
            Pump();
    }

private:
    std::unique_ptr<TPortBackend> OwnedPort;
    TSystemMillisecondClock SystemClock;
    TPortBackend* Backend;
    TMillisecondClock* ClockSource;
    std::function<void()> Pump;
};
