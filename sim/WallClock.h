#pragma once

#include <chrono>
#include <thread>

// The wall clock a paced bench keeps level with: the time now, and a sleep.
// The program uses the system's; tests give one of their own, so pacing is
// checked to the nanosecond without waiting.
class TWallClock {
public:
    virtual ~TWallClock() = default;
    virtual std::chrono::nanoseconds Now() = 0;
    virtual void Sleep(std::chrono::nanoseconds Time) = 0;
};

class TSystemWallClock final : public TWallClock {
public:
    std::chrono::nanoseconds Now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
    void Sleep(std::chrono::nanoseconds Time) override { std::this_thread::sleep_for(Time); }
};
