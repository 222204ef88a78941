#pragma once

#include <cstdint>
#include <functional>
#include <string>

// When a decoder's sound runs out, in bench time. The chip decodes the next
// frame from its FIFO as the one before ends, so DREQ moves only then; with
// the FIFO empty it waits (starved) and the sound starts again from the next
// byte. Once a stream has begun, running out is a gap the listener hears.
// A player too slow for its stream runs dry again and again: the first gap
// of such an episode is said at once, the episode whole (how often, how long
// silent) once the sound has gone on for a second without a gap or the
// stream ends.
class TPlayClock {
public:
    using TSay = std::function<void(uint64_t TimeNs, std::string Text)>;
    static constexpr uint64_t EpisodeEndsAfterNs = 1'000'000'000;

    void SetSay(TSay NewSay) { Say = std::move(NewSay); }
    // No sound before AtNs, nothing to decode yet.
    void Restart(uint64_t AtNs)
    {
        StreamEnded();
        EndNs = AtNs;
        Starved = true;
        Dry = false;
    }
    // The next frame's sound starts at AtNs.
    void StartAt(uint64_t AtNs) { EndNs = AtNs; }
    // A stream byte came: a starved decoder goes on from now.
    void DataCame(uint64_t TimeNs);
    // Decodes while the sound due by TimeNs has run out: Decode plays one
    // frame through Sounding and Played, or says there was none.
    template <class TDecode> void Run(uint64_t TimeNs, bool Begun, TDecode&& Decode)
    {
        while (EndNs <= TimeNs && !Starved) {
            if (!Decode()) {
                Starved = true;
                if (Begun && !Dry) {
                    Dry = true;
                    DryFromNs = EndNs;
                }
            }
        }
    }
    // A frame starts to sound: the gap it ends, if any, is counted and said.
    void Sounding();
    void Played(uint64_t Ns) { EndNs += Ns; }
    // The stream ended: silence from here is no gap.
    void Stopped()
    {
        StreamEnded();
        Dry = false;
    }
    // A player's end (a reset, a cancel, its fill): an episode is said whole.
    void StreamEnded();

    uint64_t SoundEndNs() const { return EndNs; }
    // When DREQ may next move without a port access; UINT64_MAX for never.
    uint64_t NextChangeNs(uint64_t TimeNs) const { return Starved || EndNs <= TimeNs ? UINT64_MAX : EndNs; }
    unsigned Gaps() const { return GapCount; }
    uint64_t GapNs() const { return GapTotalNs; }

private:
    uint64_t EndNs = 0;
    bool Starved = true;
    bool Dry = false; // ran out mid-stream, silent since DryFromNs
    uint64_t DryFromNs = 0;
    unsigned GapCount = 0;
    uint64_t GapTotalNs = 0;
    TSay Say;

    struct TEpisode {
        bool On = false;
        uint64_t FromNs = 0;
        uint64_t ToNs = 0; // where the last gap ended
        unsigned Gaps = 0;
        uint64_t SilentNs = 0;
    } Episode;
};
