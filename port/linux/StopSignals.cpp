#include "../StopSignals.h"

#include <csignal>
#include <initializer_list>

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
    struct sigaction Action { };
    Action.sa_handler = RequestStop;
    sigemptyset(&Action.sa_mask);
    // Restarted, so that libraries that do not expect EINTR never see it; our
    // own waits wake often enough to look at the flag.
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(Signal, &Action, nullptr);
    // A reader that went away is a write error to report, not an end.
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopSignalled()
{
    return StopRequested != 0;
}

void ForgetStopSignal()
{
    StopRequested = 0;
}
