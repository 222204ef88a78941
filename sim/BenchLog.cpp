/*
 * Keeps the newest log entries up to a fixed capacity, hands each to the listener once stored, and
 * formats times and durations for printing.
 */
#include "BenchLog.h"

#include <cstdio>

// A capacity of zero becomes one, so Add never pops from an empty queue.
TBenchLog::TBenchLog(size_t Capacity)
    : Capacity(Capacity ? Capacity : 1)
{
}

void TBenchLog::Add(uint64_t TimeNs, const std::string& Device, std::string Text)
{
    if (Kept.size() == Capacity) {
        Kept.pop_front();
        ++DroppedCount;
    }
    Kept.push_back({TimeNs, Device, std::move(Text)});
    if (Listener)
        Listener(Kept.back());
}

void TBenchLog::Clear()
{
    Kept.clear();
    DroppedCount = 0;
}

std::string BenchTime(uint64_t Ns)
{
    char Time[32];
    // The unit is chosen before rounding, so 999,999,999 ns reads "1000.000 ms".
    if (Ns < 1'000'000'000)
        std::snprintf(Time, sizeof Time, "%.3f ms", double(Ns) / 1e6);
    else
        std::snprintf(Time, sizeof Time, "%.6f s", double(Ns) / 1e9);
    return Time;
}

std::string BenchLogLine(const TBenchLogEntry& Entry)
{
    return BenchTime(Entry.TimeNs) + "  " + Entry.Device + ": " + Entry.Text;
}

std::string LogDuration(uint64_t Ns)
{
    char Text[32];
    if (Ns < 10'000'000)
        std::snprintf(Text, sizeof Text, "%.1f ms", double(Ns) / 1e6);
    else
        std::snprintf(Text, sizeof Text, "%.0f ms", double(Ns) / 1e6);
    return Text;
}
