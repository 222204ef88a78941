#include "PlayClock.h"

#include "BenchLog.h"

#include <algorithm>

void TPlayClock::DataCame(uint64_t TimeNs)
{
    if (!Starved)
        return;
    Starved = false;
    EndNs = std::max(EndNs, TimeNs);
}

std::optional<TPlayClock::TGap> TPlayClock::Sounding()
{
    const bool Gap = Dry && EndNs > DryFromNs;
    Dry = false;
    if (!Gap)
        return std::nullopt;
    ++GapCount;
    GapTotalNs += EndNs - DryFromNs;
    return TGap{DryFromNs, "ran dry for " + LogDuration(EndNs - DryFromNs)};
}
