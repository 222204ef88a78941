#include "LiveBench.h"

#include "sim/SimulatedBench.h"

namespace {
constexpr int HeartbeatMs = 10;
} // namespace

TLiveBench::TLiveBench(TSimulatedBench& Sim, TTraceSink* Trace, TPcmSink* SoundFile)
    : Sim(Sim)
    , SoundFile(SoundFile)
{
    TBench& Bench = Sim.Bench;
    if (Trace)
        Bench.AttachTraceSink(Trace);
    Bench.SetPaced(true);
    Bench.SetRecording(true);
    Sim.AttachSoundSink(&Speakers);
    if (SoundFile)
        Sim.AttachSoundSink(SoundFile);
    QObject::connect(&Heartbeat, &QTimer::timeout, [&Sim] {
        if (!Sim.Lent())
            Sim.Bench.FollowWallClock();
    });
    Heartbeat.start(HeartbeatMs);
}

TLiveBench::~TLiveBench()
{
    Heartbeat.stop();
    Sim.DetachSoundSink(&Speakers);
    if (SoundFile)
        Sim.DetachSoundSink(SoundFile);
}
