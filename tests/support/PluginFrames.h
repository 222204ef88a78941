#pragma once

#include "decoder/Vs10xxPlugin.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "support/BusProbe.h"

#include <string>
#include <vector>

// The frames a plugin's load puts on the wire, seen by a logic analyser on a
// bench with no chip (chip enable, reset and D/C high before it starts).
inline std::vector<std::string> PluginFrames(const TVs10xxPlugin& Plugin)
{
    TBench Bench;
    TSession Session{Bench, Bench.Clock()};
    TBusProbe Probe;
    Bench.Plug(&Probe);
    PortOut(Bench, DataPort, 0x1C);
    LoadVs10xxPlugin(Session, Plugin);
    return Probe.FrameTexts();
}
