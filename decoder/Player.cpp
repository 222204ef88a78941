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

void PlayStream(TSession& Session, TStreamSource& Source, TPlayerHost& Host)
{
    TPortBackend& Port = Session.Port();
    // One buffer per playback, whatever the file's size.
    std::vector<uint8_t> Chunk(ChunkSize);
    do {
        const int64_t Count = Source.Read(Chunk.data(), ChunkSize);
        for (int64_t Burst = 0; Burst < Count; Burst += BurstSize) {
            if (Host.StopRequested())
                break;
            do
                Host.ProcessMessages();
            while (!GetPortBit(Port, StatusPort, PinDataRequest) && !Host.StopRequested());
            for (int64_t I = Burst; I < std::min(Burst + BurstSize, Count); ++I)
                Vs1001StreamByte(Session, Chunk[static_cast<size_t>(I)]);
        }
        if (Host.ReadTimeWanted()) {
            const std::string DecodeTime = ReadDecodeTime(Session);
            Host.ShowReadTime(DecodeTime, ReadStreamInfo(Session));
        }
    } while (!Source.AtEnd() && !Host.StopRequested());

    Vs1001WriteRegister(Session, Vs1001::Mode, Vs1001::ModeReset, TWordForm::TwoBytes);
    for (int I = 0; I < ZerosAfterStream; ++I)
        Vs1001StreamByte(Session, 0);
}
