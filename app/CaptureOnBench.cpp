#include "CaptureOnBench.h"

#include "capture/BenchReplay.h"
#include "capture/SigrokCapture.h"
#include "files/InputStream.h"

#include <stdexcept>

namespace {

// The capture's levels as bench changes.
class TTraceFeed final : public TTraceSink {
public:
    explicit TTraceFeed(TTrace& Trace)
        : Trace(Trace)
    {
    }
    void Start(uint64_t TimeNs, uint8_t Lines) override { Trace.Observe(TimeNs, Lines); }
    void Change(uint64_t TimeNs, uint8_t Lines) override { Trace.Observe(TimeNs, Lines); }

private:
    TTrace& Trace;
};

// A file as it stands: a FIFO or device would hold the window up.
TBenchReplay ReplayFile(const std::string& Path, TSimulatedBench& Sim, TSimulatedBench::TDevice Device,
    const TReplayOptions& Options, bool PowerOn)
{
    // The bench's flash holds its cells; its status and part are taken from
    // the capture's answers.
    const TCaptureBegins Begins{PowerOn, false, true};
    if (TSigrokCapture::IsSessionFileName(Path)) {
        TSigrokCapture Session(Path);
        TVcdReader Reader([&Session](char* Buffer, size_t Max) { return Session.Read(Buffer, Max); });
        return ReplayOnBench(Sim, Device, Reader, Options, Begins);
    }
    TInputStream Input(Path);
    if (!Input.Size())
        throw TFileError("cannot replay " + Path + ": it is not a regular file", "it is not a regular file");
    TVcdReader Reader(
        [&Input](char* Buffer, size_t Max) { return Input.Read(reinterpret_cast<uint8_t*>(Buffer), Max, 0); });
    return ReplayOnBench(Sim, Device, Reader, Options, Begins);
}

} // namespace

TCaptureOnBench::TCaptureOnBench(TSimulatedBench& Sim, std::string Path, bool PowerOn)
    : Sim(Sim)
    , Path(std::move(Path))
    , Replayed(Sim.PluggedDevice())
    , PowerOn(PowerOn)
    , OffsetNs(Sim.Bench.NowNs())
{
    if (!Sim.ModelOf(Replayed))
        throw std::runtime_error("Plug a device to replay the capture into.");
    TTraceFeed Feed(Sim.Bench.Trace());
    TReplayOptions Options;
    Options.OffsetNs = OffsetNs;
    Options.Lines = &Feed;
    const TBenchReplay Replay = ReplayFile(this->Path, Sim, Replayed, Options, PowerOn);
    EndNs = Replay.Summary.EndNs;
    // Only a display assumes what it held.
    for (const TAssumedLine& Line : AssumedLines(Replay))
        Sim.Log.Add(OffsetNs + (Line.TimeNs == UINT64_MAX ? EndNs : Line.TimeNs), Sim.Display().Title(), Line.Text);
    // Bench time moves to the capture's end at once, whatever the pace; the
    // device keeps the capture's last levels until the port next moves a line.
    const bool Paced = Sim.Bench.Paced();
    Sim.Bench.SetPaced(false);
    Sim.Bench.Advance(OffsetNs + EndNs - Sim.Bench.NowNs());
    Sim.Bench.SetPaced(Paced);
}

bool TCaptureOnBench::ShowAt(uint64_t BenchNs)
{
    TDeviceModel* Model = Sim.ModelOf(Replayed);
    if (BenchNs < OffsetNs || BenchNs > OffsetNs + EndNs || !Model)
        return false;
    TReplayOptions Options;
    Options.OffsetNs = OffsetNs;
    Options.ToNs = BenchNs - OffsetNs;
    Model->MuteLog(true);
    try {
        ReplayFile(Path, Sim, Replayed, Options, PowerOn);
    } catch (...) {
        Model->MuteLog(false);
        throw;
    }
    Model->MuteLog(false);
    return true;
}
