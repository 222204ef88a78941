#pragma once

#include <cstdint>

// What the engine needs from its surroundings: a 32-bit wrapping millisecond
// clock with a blocking pause, and a way to process pending window messages. Tests and the bench
// install their own; the defaults are the system clock and doing nothing.
class TMillisecondClock {
public:
    virtual ~TMillisecondClock() = default;
    virtual uint32_t Milliseconds() = 0;
    // A blocking pause: nothing else runs, window messages wait.
    virtual void Pause(uint32_t Milliseconds) = 0;
};

using TMessagePump = void (*)();

// Installed objects are borrowed; nullptr restores the default.
void InstallMillisecondClock(TMillisecondClock* Clock);
TMillisecondClock& ActiveMillisecondClock();
void InstallMessagePump(TMessagePump Pump);
void ProcessPendingMessages();
