#pragma once

#include "SoundOutput.h"

#include <QTimer>

class TSimulatedBench;
class TTraceSink;
class TPcmSink;

// The simulated bench as the program runs it: paced to the wall clock, its
// clock driving waits, its sound on the speakers, and optionally a trace and
// a sound file. While the port is idle the bench follows the wall clock, so a
// sine test goes on sounding.
class TBenchSession {
public:
    TBenchSession(TSimulatedBench& Sim, TTraceSink* Trace, TPcmSink* SoundFile);
    ~TBenchSession();
    TBenchSession(const TBenchSession&) = delete;
    TBenchSession& operator=(const TBenchSession&) = delete;

private:
    TSimulatedBench& Sim;
    TPcmSink* SoundFile;
    TSoundOutput Speakers;
    QTimer Heartbeat;
};
