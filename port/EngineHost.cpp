#include "EngineHost.h"

#include <chrono>
#include <thread>

uint32_t TSystemMillisecondClock::Milliseconds()
{
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

void TSystemMillisecondClock::Pause(uint32_t Ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}
