#pragma once

#include "EngineHost.h"
#include "PortBackend.h"
#include "SpiFrames.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

// One run's hold on the bus: the port backend every access goes to, the clock
// that waits and pauses measure, the message pump that long actions call
// between bursts, and whether they should stop. Pages, core routines and the engine are handed a session;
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

    // How pin operations learn the data register's value before they change a
    // line: read back from the port each time, or from what was last written.
    // Cached is the default; read back suits a port other software writes too.
    // Read back is refused (TPortError) on a backend that holds writes.
    enum class TPortReads { ReadBack, Cached };
    void SetPortReads(TPortReads Reads);
    TPortReads PortReads() const { return Backend->IsDataCached() ? TPortReads::Cached : TPortReads::ReadBack; }

    TPortBackend& Port() { return *Backend; }
    // The clock waits and pauses measure; what the port holds is sent before
    // each reading and pause, so the device sees it before the wait.
    TMillisecondClock& Clock() { return Flushing; }
    // The flash programmer's frames: the port's own SPI engine, or bit-banged.
    TSpiFrames& SpiFrames();

    // Without a pump, processing messages does nothing (no window, no loop).
    void SetMessagePump(std::function<void()> NewPump) { Pump = std::move(NewPump); }
    void ProcessMessages()
    {
        Backend->Flush();
        if (Pump)
            Pump();
    }

    // Whether whoever runs the session asked long work to stop (a signal to a
    // program without a window). Without a query, never.
    void SetStopQuery(std::function<bool()> Query) { StopQuery = std::move(Query); }
    bool StopRequested() const { return StopQuery && StopQuery(); }

private:
    class TFlushingClock final : public TMillisecondClock {
    public:
        explicit TFlushingClock(TSession& Session)
            : Session(Session)
        {
        }
        uint32_t Milliseconds() override;
        void Pause(uint32_t Milliseconds) override;

    private:
        TSession& Session;
    };

    std::unique_ptr<TPortBackend> OwnedPort;
    TSystemMillisecondClock SystemClock;
    TPortBackend* Backend;
    TMillisecondClock* ClockSource;
    TFlushingClock Flushing{*this};
    TBitBangSpiFrames BitBang{*Backend};
    std::function<void()> Pump;
    std::function<bool()> StopQuery;
};

// A port-reads mode as the command lines name it: "read-back" or "cached".
std::optional<TSession::TPortReads> PortReadsNamed(std::string_view Name);
