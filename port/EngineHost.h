#pragma once

#include <cstdint>

// A 32-bit wrapping millisecond clock with a blocking pause: what waits and
// pauses measure time by. The bench has its own; real ports use the system's.
class TMillisecondClock {
public:
    virtual ~TMillisecondClock() = default;
    virtual uint32_t Milliseconds() = 0;
    // A blocking pause: nothing else runs, window messages wait.
    virtual void Pause(uint32_t Milliseconds) = 0;
};

class TSystemMillisecondClock final : public TMillisecondClock {
public:
    uint32_t Milliseconds() override;
    void Pause(uint32_t Milliseconds) override;
};
