#include "StopSignals.h"

#include <csignal>

namespace {

// Process-wide because a signal handler can reach nothing else; it is the only
// thing the handler touches.
volatile std::sig_atomic_t StopRequested = 0;

void RequestStop(int)
{
    StopRequested = 1;
}

} // namespace

void CatchStopSignals()
{
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

bool StopSignalled()
{
    return StopRequested != 0;
}
