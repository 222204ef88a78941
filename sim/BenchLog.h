#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// What a real chip would have rejected or lost, as the bench saw it: each
// entry with its bench time, the device and one plain sentence.
struct TBenchLogEntry {
    uint64_t TimeNs;
    std::string Device;
    std::string Text;
};

// Bounded: the oldest entries go first, and how many went is counted.
class TBenchLog {
public:
    static constexpr size_t DefaultCapacity = 1000;

    explicit TBenchLog(size_t Capacity = DefaultCapacity);

    void Add(uint64_t TimeNs, const std::string& Device, std::string Text);
    const std::deque<TBenchLogEntry>& Entries() const { return Kept; }
    uint64_t Dropped() const { return DroppedCount; }
    void Clear();
    // Told of every entry as it comes (the command line prints them).
    void SetListener(std::function<void(const TBenchLogEntry&)> NewListener) { Listener = std::move(NewListener); }

private:
    size_t Capacity;
    std::deque<TBenchLogEntry> Kept;
    uint64_t DroppedCount = 0;
    std::function<void(const TBenchLogEntry&)> Listener;
};

// "12.345 ms  LCD: 5 bits dropped, chip enable rose mid-byte", or from a
// second on "17.696874 s  LCD: ..."
std::string BenchLogLine(const TBenchLogEntry& Entry);
// A moment as the log says it: "12.345 ms", "17.696874 s".
std::string BenchTime(uint64_t Ns);
// A duration as the log says it: "0.4 ms", "40 ms".
std::string LogDuration(uint64_t Ns);
