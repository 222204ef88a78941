#pragma once

#include "SoundOutput.h"

#include <QTimer>

class TSimulatedBench;
class TTraceSink;
class TPcmSink;

// The simulated bench as the program runs it: paced to the wall clock, its
// sound on the speakers, and optionally a trace and a sound file. While the port is idle the bench follows the wall
// clock, so a sine test goes on sounding.
class TLiveBench {
public:
    TLiveBench(TSimulatedBench& Sim, TTraceSink* Trace, TPcmSink* SoundFile);
    ~TLiveBench();
    TLiveBench(const TLiveBench&) = delete;
    TLiveBench& operator=(const TLiveBench&) = delete;

private:
    TSimulatedBench& Sim;
    TPcmSink* SoundFile;
    TSoundOutput Speakers;
    QTimer Heartbeat;
};
