#include "BenchReplay.h"

TBenchReplay ReplayOnBench(TSimulatedBench& Sim, TSimulatedBench::TDevice Device, TVcdReader& Reader,
    TReplayOptions Options, const TCaptureBegins& Begins)
{
    using TDevice = TSimulatedBench::TDevice;
    const bool Display = Device == TDevice::Display;
    if (Device == TDevice::SpiFlash)
        Sim.Flash.FollowCapture({Begins.PowerOn, Begins.FlashPartGiven, Begins.FlashCellsGiven, Options.OffsetNs});
    // The flash and the decoders take what they held from the capture's
    // answers; the glasses are found running, what they held unknown.
    if (Device == TDevice::Lcd && !Begins.PowerOn)
        Sim.Lcd.FindRunning();
    if (Display && !Begins.PowerOn)
        Sim.Display().FindRunning();
    // Many analysers are set up without reset: a chip never reset is one
    // whose reset stayed high.
    Options.Listens = TSimulatedBench::LinesUsedBy(Device);
    Options.Required = Options.Listens & ~(1u << Line::RES);
    Options.PowersOn = Begins.PowerOn || (Device != TDevice::Lcd && !Display);
    TBenchReplay Replay;
    Replay.Summary = ReplayCapture(Reader, *Sim.ModelOf(Device), Options);
    if (Display)
        for (TAssumedRegister& Assumed : Sim.Display().Assumptions()) {
            if (Assumed.TimeNs != UINT64_MAX)
                Assumed.TimeNs -= std::min(Assumed.TimeNs, Options.OffsetNs);
            Replay.Assumed.push_back(std::move(Assumed));
        }
    return Replay;
}

std::vector<TAssumedLine> AssumedLines(const TBenchReplay& Replay)
{
    std::vector<TAssumedLine> Lines;
    std::string Never;
    size_t NeverCount = 0;
    for (const TAssumedRegister& Assumed : Replay.Assumed) {
        if (Assumed.TimeNs == UINT64_MAX) {
            Never += (NeverCount++ ? "; " : "") + Assumed.Register + " " + Assumed.Value + ", " + Assumed.Why;
            continue;
        }
        Lines.push_back({Assumed.TimeNs, Assumed.Register + " taken as " + Assumed.Value + ", " + Assumed.Why});
    }
    if (NeverCount > 0)
        Lines.push_back({UINT64_MAX, "not set in the capture, so taken as the chip held them before it: " + Never});
    return Lines;
}
