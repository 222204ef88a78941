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

void TSession::SetPortReads(TPortReads Reads)
{
    if (Reads == TPortReads::ReadBack && Backend->HoldsWrites())
        throw TPortError(
            "port reads cannot be read back on " + Backend->Describe() + ": it holds writes and sends them together");
    Backend->SetDataCached(Reads == TPortReads::Cached);
}

TSpiFrames& TSession::SpiFrames()
{
    TSpiFrames* Native = Backend->NativeSpi();
    return Native ? *Native : BitBang;
}

uint32_t TSession::TFlushingClock::Milliseconds()
{
    Session.Backend->Flush();
    return Session.ClockSource->Milliseconds();
}

void TSession::TFlushingClock::Pause(uint32_t Ms)
{
    Session.Backend->Flush();
    Session.ClockSource->Pause(Ms);
}

std::optional<TSession::TPortReads> PortReadsNamed(std::string_view Name)
{
    if (Name == "read-back")
        return TSession::TPortReads::ReadBack;
    if (Name == "cached")
        return TSession::TPortReads::Cached;
    return std::nullopt;
}
