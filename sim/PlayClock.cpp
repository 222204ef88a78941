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

void TPlayClock::Sounding()
{
    const bool Gap = Dry && EndNs > DryFromNs;
    Dry = false;
    if (Episode.On && (Gap ? DryFromNs : EndNs) >= Episode.ToNs + EpisodeEndsAfterNs)
        StreamEnded();
    if (!Gap)
        return;
    const uint64_t Silent = EndNs - DryFromNs;
    ++GapCount;
    GapTotalNs += Silent;
    if (Episode.On) {
        ++Episode.Gaps;
        Episode.SilentNs += Silent;
        Episode.ToNs = EndNs;
        return;
    }
    Episode = {true, DryFromNs, EndNs, 1, Silent};
    if (Say)
        Say(DryFromNs, "ran dry for " + LogDuration(Silent));
}

void TPlayClock::StreamEnded()
{
    if (Episode.On && Episode.Gaps > 1 && Say)
        Say(Episode.ToNs,
            "ran dry for " + LogDuration(Episode.SilentNs) + " in all, " + std::to_string(Episode.Gaps) + " times in "
                + LogDuration(Episode.ToNs - Episode.FromNs));
    Episode = {};
}
