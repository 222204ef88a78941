/*
 * Runs the simulated bench live for as long as the object exists: the constructor attaches the
 * sinks, installs the bench's clock and starts a 10 ms timer that feeds in wall time; the
 * destructor stops the timer first, then detaches sound and clock.
 */
#include "BenchSession.h"

#include "port/EngineHost.h"
#include "sim/SimulatedBench.h"

namespace {
constexpr int HeartbeatMs = 10;
} // namespace

TBenchSession::TBenchSession(TSimulatedBench& Sim, TTraceSink* Trace, TPcmSink* SoundFile)
    : Sim(Sim)
    , SoundFile(SoundFile)
{
    TBench& Bench = Sim.Bench;
    if (Trace)
        Bench.AttachTraceSink(Trace);
    Bench.SetPaced(true);
    Bench.SetRecording(true);
    InstallMillisecondClock(&Bench.Clock());
    Sim.Decoder.AttachSink(&Speakers);
    if (SoundFile)
        Sim.Decoder.AttachSink(SoundFile);
    QObject::connect(&Heartbeat, &QTimer::timeout, [&Bench] { Bench.FollowWallClock(); });
    Heartbeat.start(HeartbeatMs);
}

TBenchSession::~TBenchSession()
{
    Heartbeat.stop();
    Sim.Decoder.DetachSink(&Speakers);
    if (SoundFile)
        Sim.Decoder.DetachSink(SoundFile);
    InstallMillisecondClock(nullptr);
}
