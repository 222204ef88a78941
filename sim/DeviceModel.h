#pragma once

#include "BenchLog.h"

#include <cstdint>
#include <string>
#include <utility>

// A device hanging on the bench. It sees every change of the five output lines
// with the bench time (nanoseconds) and drives the two inputs. Views never get
// called from here: they poll TakeChanged on a timer.
class TDeviceModel {
public:
    virtual ~TDeviceModel() = default;

    // Outputs holds the line levels on the data-register bits 0..4.
    virtual void LinesChanged(uint64_t TimeNs, uint8_t Outputs) = 0;
    // Plugged onto lines that already stand at Outputs: no edge was seen.
    virtual void Connected(uint64_t TimeNs, uint8_t Outputs) { LinesChanged(TimeNs, Outputs); }
    // Supply switched off and on again: the chip starts as from the factory.
    virtual void PowerOn(uint64_t /*TimeNs*/) { }

    // Levels the device drives at TimeNs; a line the device leaves open reads high.
    virtual bool SerialOut(uint64_t /*TimeNs*/) { return true; }
    virtual bool DataRequest(uint64_t /*TimeNs*/) { return true; }
    // Bench time moved on without a port access.
    virtual void TimePassed(uint64_t /*TimeNs*/) { }
    // The earliest bench time after TimeNs at which the inputs may change while
    // the outputs stay as they are; UINT64_MAX when the device cannot tell.
    virtual uint64_t NextInputChangeNs(uint64_t /*TimeNs*/) { return UINT64_MAX; }

    // Whether anything a view shows changed since the last call.
    bool TakeChanged() { return std::exchange(Changed, false); }

    // Where the device says what a real chip would reject or lose, under its
    // name; borrowed, nowhere by default.
    void AttachLog(TBenchLog* NewLog, std::string Name)
    {
        Log = NewLog;
        DeviceName = std::move(Name);
    }
    // Muted, the device says nothing (a run replayed again in silence).
    void MuteLog(bool Muted) { LogMuted = Muted; }

protected:
    void MarkChanged() { Changed = true; }
    void Report(uint64_t TimeNs, std::string Text)
    {
        if (Log && !LogMuted)
            Log->Add(TimeNs, DeviceName, std::move(Text));
    }

private:
    bool Changed = false;
    TBenchLog* Log = nullptr;
    std::string DeviceName;
    bool LogMuted = false;
};
