#include "Session.h"

TSession::TSession(std::unique_ptr<TPortBackend> Port)
    : OwnedPort(std::move(Port))
    , Backend(OwnedPort.get())
    , ClockSource(&SystemClock)
{
    SetPortReads(TPortReads::Cached);
}

TSession::TSession(TPortBackend& Port, TMillisecondClock& Clock)
    : Backend(&Port)
    , ClockSource(&Clock)
{
    SetPortReads(TPortReads::Cached);
}

std::optional<TSession::TPortReads> PortReadsNamed(std::string_view Name)
{
    if (Name == "read-back")
        return TSession::TPortReads::ReadBack;
    if (Name == "cached")
        return TSession::TPortReads::Cached;
    return std::nullopt;
}
