#include "Vs10xxRecorder.h"

#include "Vs10xxTransactions.h"

#include "port/Session.h"

#include <cmath>
#include <string>

namespace {
constexpr uint16_t UnityGain = 1024;
constexpr uint16_t LeftChannel = 2;
constexpr size_t BlockWords = Vs10xx::AdpcmBlockBytes / 2;
constexpr uint32_t BlockTimeoutMs = 1000;

void Put16(std::vector<uint8_t>& Out, uint16_t Value)
{
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}
void Put32(std::vector<uint8_t>& Out, uint32_t Value)
{
    Put16(Out, static_cast<uint16_t>(Value));
    Put16(Out, static_cast<uint16_t>(Value >> 16));
}
void PutTag(std::vector<uint8_t>& Out, const char* Tag)
{
    for (int I = 0; I < 4; ++I)
        Out.push_back(static_cast<uint8_t>(Tag[I]));
}
} // namespace

TRecorded Vs10xxRecord(TSession& Session, unsigned SampleRate, double Seconds, const std::function<bool()>& Stop,
    const std::function<void(size_t)>& Progress)
{
    Vs10xxWriteRegister(Session, Vs10xx::AiCtrl0, static_cast<uint16_t>(SampleRate));
    Vs10xxWriteRegister(Session, Vs10xx::AiCtrl1, UnityGain);
    Vs10xxWriteRegister(Session, Vs10xx::AiCtrl2, 0);
    Vs10xxWriteRegister(Session, Vs10xx::AiCtrl3, LeftChannel);
    Vs10xxWriteRegister(Session, Vs10xx::Mode, Vs10xx::SmSdiNew | Vs10xx::SmAdpcm | Vs10xx::SmReset);
    Vs10xxWaitForDataRequest(Session, Vs10xxStartUpMs);

    const auto BlocksWanted = static_cast<size_t>(std::ceil(Seconds * SampleRate / Vs10xx::AdpcmBlockSamples));
    TRecorded Recorded;
    uint32_t LastBlockMs = Session.Clock().Milliseconds();
    while (Recorded.Blocks.size() < BlocksWanted * Vs10xx::AdpcmBlockBytes) {
        if (Stop && Stop()) {
            Recorded.Stopped = true;
            break;
        }
        if (Vs10xxReadRegister(Session, Vs10xx::Hdat1) < BlockWords) {
            Session.ProcessMessages();
            if (Session.Clock().Milliseconds() - LastBlockMs > BlockTimeoutMs) {
                Recorded.TimedOut = true;
                break;
            }
            continue;
        }
        for (size_t I = 0; I < BlockWords; ++I) {
            const uint16_t Word = Vs10xxReadRegister(Session, Vs10xx::Hdat0);
            Recorded.Blocks.push_back(static_cast<uint8_t>(Word >> 8));
            Recorded.Blocks.push_back(static_cast<uint8_t>(Word));
        }
        LastBlockMs = Session.Clock().Milliseconds();
        if (Progress)
            Progress(Recorded.Blocks.size() / Vs10xx::AdpcmBlockBytes);
    }
    Vs10xxSoftwareReset(Session);
    return Recorded;
}

std::vector<uint8_t> ImaWavFile(const std::vector<uint8_t>& Blocks, unsigned SampleRate)
{
    const auto BlockCount = static_cast<uint32_t>(Blocks.size() / Vs10xx::AdpcmBlockBytes);
    std::vector<uint8_t> Out;
    Out.reserve(60 + Blocks.size());
    PutTag(Out, "RIFF");
    Put32(Out, static_cast<uint32_t>(4 + 28 + 12 + 8 + Blocks.size()));
    PutTag(Out, "WAVE");
    PutTag(Out, "fmt ");
    Put32(Out, 20);
    Put16(Out, 0x11);
    Put16(Out, 1);
    Put32(Out, SampleRate);
    Put32(Out, SampleRate * Vs10xx::AdpcmBlockBytes / Vs10xx::AdpcmBlockSamples);
    Put16(Out, Vs10xx::AdpcmBlockBytes);
    Put16(Out, 4);
    Put16(Out, 2);
    Put16(Out, Vs10xx::AdpcmBlockSamples);
    PutTag(Out, "fact");
    Put32(Out, 4);
    Put32(Out, BlockCount * Vs10xx::AdpcmBlockSamples);
    PutTag(Out, "data");
    Put32(Out, static_cast<uint32_t>(Blocks.size()));
    Out.insert(Out.end(), Blocks.begin(), Blocks.end());
    return Out;
}
