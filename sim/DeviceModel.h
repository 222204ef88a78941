#pragma once

#include "BenchLog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// How a device stands on one of its output lines: left open, driven to a
// level it knows, or driven to a level it cannot know (a replayed chip
// answering with state from before the capture began).
enum class TDrive { Open, Known, Unknown };

// What a replayed device says of the capture it is fed: state it takes over
// from the capture's answers, and what a real chip would not have done.
struct TReplayNote {
    uint64_t TimeNs;
    std::string Text;
    bool Disagrees;
};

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
    virtual TDrive SerialOutDrive(uint64_t /*TimeNs*/) { return TDrive::Open; }
    virtual TDrive DataRequestDrive(uint64_t /*TimeNs*/) { return TDrive::Open; }
    // A replay shows the level a real chip drove on SO as the clock rises
    // with chip enable low, before the edge reaches the model.
    virtual void SerialOutSeen(uint64_t /*TimeNs*/, bool /*High*/) { }
    // What the device shifts out on SO now, for a disagreement: "the ID".
    virtual std::string SerialOutMeaning() const { return {}; }
    // A replayed capture ends here.
    virtual void ReplayEnds(uint64_t /*TimeNs*/) { }
    // Bench time moved on without a port access.
    virtual void TimePassed(uint64_t /*TimeNs*/) { }
    // The earliest bench time after TimeNs at which the inputs may change while
    // the outputs stay as they are; UINT64_MAX when the device cannot tell.
    virtual uint64_t NextInputChangeNs(uint64_t /*TimeNs*/) { return UINT64_MAX; }

    // Whether anything a view shows changed since the last call.
    bool TakeChanged() { return std::exchange(Changed, false); }
    bool HasChanged() const { return Changed; }

    // Where the device says what a real chip would reject or lose, under its
    // name; borrowed, nowhere by default.
    void AttachLog(TBenchLog* NewLog, std::string Name)
    {
        Log = NewLog;
        DeviceName = std::move(Name);
    }
    // Muted, the device says nothing (a run replayed again in silence).
    void MuteLog(bool Muted) { LogMuted = Muted; }
    // Where a replay hears what the device says of its capture.
    void ListenForReplayNotes(std::function<void(TReplayNote)> Listener) { NoteListener = std::move(Listener); }

protected:
    void MarkChanged() { Changed = true; }
    void Report(uint64_t TimeNs, std::string Text)
    {
        if (Log && !LogMuted)
            Log->Add(TimeNs, DeviceName, std::move(Text));
    }
    // What a real chip would not have done in a replayed capture: said in
    // the log as on a live bench, and counted by the replay.
    void Disagree(uint64_t TimeNs, const std::string& Text)
    {
        Report(TimeNs, Text);
        if (NoteListener)
            NoteListener({TimeNs, Text, true});
    }
    // State taken over from a replayed capture, said once.
    void SayTaken(uint64_t TimeNs, const std::string& Text)
    {
        Report(TimeNs, Text);
        if (NoteListener)
            NoteListener({TimeNs, Text, false});
    }

private:
    bool Changed = false;
    TBenchLog* Log = nullptr;
    std::string DeviceName;
    bool LogMuted = false;
    std::function<void(TReplayNote)> NoteListener;
};
