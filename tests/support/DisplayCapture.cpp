#include "DisplayCapture.h"

#include "capture/VcdWriter.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"

std::vector<uint32_t> GlassOf(const TDisplayModel& Model)
{
    std::vector<uint32_t> Glass;
    for (int Y = 0; Y < Model.Panel().Height; ++Y)
        for (int X = 0; X < Model.Panel().Width; ++X)
            Glass.push_back(Model.PixelShown(X, Y));
    return Glass;
}

TDisplayCapture RecordDisplayDrawing(const std::string& Path, const TDisplaySetup& Setup, bool Midway)
{
    TSimulatedBench Sim;
    Sim.ChooseDisplay(Setup.Controller, Setup.Panel);
    Sim.Pin(TSimulatedBench::TDevice::Display);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    OpenPortAccess(Session);
    TVcdFile Vcd(Path);
    if (!Midway)
        Sim.Bench.AttachTraceSink(&Vcd);
    // A program that set the chip up knows what it told it: its frames
    // carry no MADCTL, so a capture begun after the set-up has none.
    TDisplayTold Told;
    DisplayInitialise(Session, Setup, &Told);
    if (Midway)
        Sim.Bench.AttachTraceSink(&Vcd);
    for (int Shade = 0; Shade < 2; ++Shade) {
        TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
        // Every mistake of place, order or turn shows.
        for (int Y = 0; Y < Frame.Height; ++Y)
            for (int X = 0; X < Frame.Width; ++X)
                Frame.Set(X, Y, (X * 7 + Y * 3 + Shade) % 5 == 0 ? 0xFFFFFF : uint32_t((X * 9) << 16 | (Y * 5) << 8));
        DisplaySendFrame(Session, Setup, Frame, &Told);
    }
    Session.Port().Flush();
    Sim.Bench.Advance(10'000);
    Sim.Bench.AttachTraceSink(nullptr);
    Vcd.Finish();
    return {Sim.Display().RamBytes(), GlassOf(Sim.Display())};
}
