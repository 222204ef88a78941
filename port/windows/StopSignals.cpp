#include "../StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

// Process-wide because a signal handler can reach nothing else; it is the only
// thing the handler touches.
volatile std::sig_atomic_t StopRequested = 0;

void RequestStop(int Signal)
{
    StopRequested = 1;
    // The C runtime resets a handler once it has run.
    std::signal(Signal, RequestStop);
}

} // namespace

void CatchStopSignals()
{
    for (const int Signal : {SIGINT, SIGTERM, SIGBREAK})
        std::signal(Signal, RequestStop);
}

bool StopSignalled()
{
    return StopRequested != 0;
}

void ForgetStopSignal()
{
    StopRequested = 0;
}
