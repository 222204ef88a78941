#include "CaptureOnBench.h"

#include "files/InputStream.h"
#include "sim/CaptureReplay.h"
#include "sim/SigrokCapture.h"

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
TReplaySummary ReplayFile(const std::string& Path, TDeviceModel& Model, const TReplayOptions& Options)
{
    if (TSigrokCapture::IsSessionFileName(Path)) {
        TSigrokCapture Session(Path);
        TVcdReader Reader([&Session](char* Buffer, size_t Max) { return Session.Read(Buffer, Max); });
        return ReplayCapture(Reader, Model, Options);
    }
    TInputStream Input(Path);
    if (!Input.Size())
        throw TFileError("cannot replay " + Path + ": it is not a regular file", "it is not a regular file");
    TVcdReader Reader(
        [&Input](char* Buffer, size_t Max) { return Input.Read(reinterpret_cast<uint8_t*>(Buffer), Max, 0); });
    return ReplayCapture(Reader, Model, Options);
}

// The bench's flash holds its cells; its status and part are taken from
// the capture's answers.
void FollowCapture(TSimulatedBench& Sim, TSimulatedBench::TDevice Device, uint64_t OffsetNs)
{
    if (Device == TSimulatedBench::TDevice::SpiFlash)
        Sim.Flash.FollowCapture({false, false, true, OffsetNs});
}

} // namespace

TCaptureOnBench::TCaptureOnBench(TSimulatedBench& Sim, std::string Path)
    : Sim(Sim)
    , Path(std::move(Path))
    , Replayed(Sim.PluggedDevice())
    , OffsetNs(Sim.Bench.NowNs())
{
    TDeviceModel* Model = Sim.ModelOf(Replayed);
    if (!Model)
        throw std::runtime_error("Plug a device to replay the capture into.");
    TTraceFeed Feed(Sim.Bench.Trace());
    TReplayOptions Options;
    Options.OffsetNs = OffsetNs;
    Options.Required = TSimulatedBench::LinesUsedBy(Replayed);
    Options.Lines = &Feed;
    FollowCapture(Sim, Replayed, OffsetNs);
    const TReplaySummary Summary = ReplayFile(this->Path, *Model, Options);
    EndNs = Summary.EndNs;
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
    Options.Required = TSimulatedBench::LinesUsedBy(Replayed);
    Model->MuteLog(true);
    FollowCapture(Sim, Replayed, OffsetNs);
    try {
        ReplayFile(Path, *Model, Options);
    } catch (...) {
        Model->MuteLog(false);
        throw;
    }
    Model->MuteLog(false);
    return true;
}
