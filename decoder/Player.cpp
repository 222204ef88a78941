#include "Player.h"

#include "DecoderControl.h"
#include "DecoderTransactions.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int64_t ChunkSize = 8192;
constexpr int64_t BurstSize = 32;
constexpr int ZerosAfterStream = 2048;
} // namespace

void TUnattendedPlayerHost::ProcessMessages()
{
    Session.ProcessMessages();
}

TStreamWire Vs1001Wire(TSession& Session)
{
    return {[&Session](const uint8_t* Bytes, size_t Count) {
                for (size_t I = 0; I < Count; ++I)
                    Vs1001StreamByte(Session, Bytes[I]);
            },
        [&Session](TPlayEnd) {
            Vs1001WriteRegister(Session, Vs1001::Mode, Vs1001::ModeReset, TWordForm::TwoBytes);
            for (int I = 0; I < ZerosAfterStream; ++I)
                Vs1001StreamByte(Session, 0);
        },
        [&Session] { return ReadDecodeTime(Session); }, [&Session] { return ReadStreamInfo(Session); }};
}

TPlayed PlayStream(TSession& Session, TStreamSource& Source, TPlayerHost& Host, uint32_t DataRequestTimeoutMs)
{
    return PlayStream(Session, Source, Host, Vs1001Wire(Session), DataRequestTimeoutMs);
}

TPlayed PlayStream(
    TSession& Session, TStreamSource& Source, TPlayerHost& Host, const TStreamWire& Wire, uint32_t DataRequestTimeoutMs)
{
    int64_t Sent = 0;
    TPortBackend& Port = Session.Port();
    TPlayEnd End = TPlayEnd::Finished;
    // The wait gives up once DREQ has stayed low past the timeout, if any.
    const auto WaitForDataRequest = [&] {
        const uint32_t Start = DataRequestTimeoutMs ? Session.Clock().Milliseconds() : 0;
        do {
            Host.ProcessMessages();
            if (GetPortBit(Port, StatusPort, PinDataRequest))
                return true;
        } while (!Host.StopRequested()
            && !(DataRequestTimeoutMs && Session.Clock().Milliseconds() - Start > DataRequestTimeoutMs));
        if (!Host.StopRequested())
            End = TPlayEnd::DataRequestTimedOut;
        return false;
    };
    // One buffer per playback, whatever the file's size.
    std::vector<uint8_t> Chunk(ChunkSize);
    do {
        const int64_t Count = Source.Read(Chunk.data(), ChunkSize);
        // A pipe with nothing yet: messages and a stop are looked at meanwhile.
        if (Count <= 0 && !Source.AtEnd()) {
            Host.ProcessMessages();
            continue;
        }
        for (int64_t Burst = 0; Burst < Count && End == TPlayEnd::Finished; Burst += BurstSize) {
            if (Host.StopRequested())
                break;
            // A stop while waiting still sends the burst, as it always has.
            if (!WaitForDataRequest() && End != TPlayEnd::Finished)
                break;
            const int64_t Bytes = std::min(Burst + BurstSize, Count) - Burst;
            if (Sent == 0 && Wire.Start)
                Wire.Start();
            Wire.Send(&Chunk[static_cast<size_t>(Burst)], static_cast<size_t>(Bytes));
            Sent += Bytes;
        }
        if (End == TPlayEnd::Finished && Host.ReadTimeWanted()) {
            const std::string DecodeTime = Wire.DecodeTime();
            Host.ShowReadTime(DecodeTime, Wire.StreamInfo());
        }
    } while (End == TPlayEnd::Finished && !Source.AtEnd() && !Host.StopRequested());
    if (End == TPlayEnd::Finished && Host.StopRequested())
        End = TPlayEnd::Stopped;

    Wire.Finish(End);
    return {End, Sent};
}
