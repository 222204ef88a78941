#include "Session.h"

TSession::TSession(std::unique_ptr<TPortBackend> Port)
    : OwnedPort(std::move(Port))
    , Backend(OwnedPort.get())
    , ClockSource(&SystemClock)
{
}

TSession::TSession(TPortBackend& Port, TMillisecondClock& Clock)
    : Backend(&Port)
    , ClockSource(&Clock)
{
}
