#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TSession;

// The bytes of a file being played, read a chunk at a time.
class TStreamSource {
public:
    virtual ~TStreamSource() = default;
    // Up to Max bytes into Buffer; how many were read (0 or less: none, and
    // unless AtEnd more may come later, as from a pipe).
    virtual int64_t Read(uint8_t* Buffer, int64_t Max) = 0;
    virtual bool AtEnd() = 0;
};

// What the player asks of whoever runs it, between bursts and after chunks.
class TPlayerHost {
public:
    virtual ~TPlayerHost() = default;
    // Runs before every burst and while waiting for DREQ: a window handles
    // its messages here, so Stop, the volume or another playback run then.
    virtual void ProcessMessages() = 0;
    virtual bool StopRequested() = 0;
    // Asked after every chunk; when true, the decode time and stream texts
    // are read from the chip and shown.
    virtual bool ReadTimeWanted() = 0;
    virtual void ShowReadTime(const std::string& DecodeTime, const std::string& StreamInfo) = 0;
};

// Plays to the end, as a user who never presses Stop: the session's messages
// between bursts, the decode time never read.
class TUnattendedPlayerHost final : public TPlayerHost {
public:
    explicit TUnattendedPlayerHost(TSession& Session)
        : Session(Session)
    {
    }
    void ProcessMessages() override;
    bool StopRequested() override { return false; }
    bool ReadTimeWanted() override { return false; }
    void ShowReadTime(const std::string&, const std::string&) override { }

private:
    TSession& Session;
};

enum class TPlayEnd { Finished, Stopped, DataRequestTimedOut };
// How a playback ended, and how many of the stream's bytes went to the chip.
struct TPlayed {
    TPlayEnd End;
    int64_t BytesSent;
};

// How stream bytes reach a decoder chip, how a playback is ended on it
// (after the last burst, a stop or a timeout alike), and what it says of the
// stream.
struct TStreamWire {
    std::function<void(const uint8_t*, size_t)> Send;
    std::function<void(TPlayEnd)> Finish;
    std::function<std::string()> DecodeTime;
    std::function<std::string()> StreamInfo;
    // Before the stream's first byte, if set.
    std::function<void()> Start = {};
};
// The VS1001: BSYNC-marked bytes; at the end a software reset and 2048 zero
// bytes, which the chip needs to start clean, also after a stop.
TStreamWire Vs1001Wire(TSession& Session);

// Streams a file to the decoder: chunks of 8192 bytes, each in bursts of 32
// sent once DREQ is high, until the end or a stop; then the wire's end.
// With a timeout, DREQ held low that long ends the playback the same way.
TPlayed PlayStream(TSession& Session, TStreamSource& Source, TPlayerHost& Host, const TStreamWire& Wire,
    uint32_t DataRequestTimeoutMs = 0);
// The VS1001's playback.
TPlayed PlayStream(TSession& Session, TStreamSource& Source, TPlayerHost& Host, uint32_t DataRequestTimeoutMs = 0);
