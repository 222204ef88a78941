#include "EngineHost.h"

#include <chrono>
#include <thread>

namespace {

class TSystemMillisecondClock final : public TMillisecondClock {
public:
    uint32_t Milliseconds() override
    {
        const auto Now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
    }
    void Pause(uint32_t Ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }
};

TSystemMillisecondClock SystemClock;
TMillisecondClock* Clock = &SystemClock;
TMessagePump Pump = nullptr;

} // namespace

void InstallMillisecondClock(TMillisecondClock* NewClock)
{
    Clock = NewClock ? NewClock : &SystemClock;
}

TMillisecondClock& ActiveMillisecondClock()
{
    return *Clock;
}

void InstallMessagePump(TMessagePump NewPump)
{
    Pump = NewPump;
}

void ProcessPendingMessages()
{
    if (Pump)
        Pump();
}
