#pragma once

#include "port/StopSignals.h"

// Catches the stop signals while it lives and forgets one raised meanwhile,
// for a test that raises them in the test process itself (whose flag every
// later test shares).
class TCaughtStopSignals {
public:
    TCaughtStopSignals() { CatchStopSignals(); }
    ~TCaughtStopSignals() { ForgetStopSignal(); }
    TCaughtStopSignals(const TCaughtStopSignals&) = delete;
    TCaughtStopSignals& operator=(const TCaughtStopSignals&) = delete;
};
