#include "AnalyserCapture.h"

namespace {

// 500 kHz: a half clock is ten samples.
constexpr uint64_t HalfClock = 10;

} // namespace

TAnalyserCapture::TAnalyserCapture(bool PullHigh)
    : PullHigh(PullHigh)
{
    Text = "$date a bench capture $end\n$version a logic analyser $end\n$timescale 100 ns $end\n"
           "$scope module flash $end\n"
           "$var wire 1 ! CS# $end\n$var wire 1 \" SCLK $end\n$var wire 1 # MOSI $end\n$var wire 1 $ MISO $end\n"
           "$upscope $end\n$enddefinitions $end\n";
    Now.In = PullHigh;
}

void TAnalyserCapture::Set(const TLevels& Next)
{
    const bool First = !Written;
    if (!First && Next.Select == Written->Select && Next.Clock == Written->Clock && Next.Out == Written->Out
        && Next.In == Written->In)
        return;
    Text += "#" + std::to_string(Tick) + "\n";
    const auto Put = [&](bool Level, bool Was, char Id) {
        if (First || Level != Was)
            Text += std::string(Level ? "1" : "0") + Id + "\n";
    };
    const TLevels Was = Written.value_or(Next);
    Put(Next.Select, Was.Select, '!');
    Put(Next.Clock, Was.Clock, '"');
    Put(Next.Out, Was.Out, '#');
    Put(Next.In, Was.In, '$');
    Written = Next;
    Now = Next;
}

// The chip sets MISO as the clock falls; the controller samples it as it rises.
void TAnalyserCapture::Bit(bool Out, std::optional<bool> In)
{
    TLevels Next = Now;
    Next.Clock = false;
    Next.Out = Out;
    Next.In = In.value_or(PullHigh);
    Set(Next);
    Samples(HalfClock);
    Next.Clock = true;
    Set(Next);
    Samples(HalfClock);
}

void TAnalyserCapture::TriggerInsideAByte(unsigned Bits, uint8_t Driven)
{
    TLevels Start;
    Start.Select = false;
    Start.Clock = true;
    Start.In = PullHigh;
    Set(Start);
    Samples(HalfClock);
    for (int I = int(Bits) - 1; I >= 0; --I)
        Bit(true, (Driven >> I) & 1);
    EndFrame();
}

// The clock falls, the chip lets MISO go, then chip enable rises.
void TAnalyserCapture::EndFrame()
{
    TLevels End = Now;
    End.Clock = false;
    End.In = PullHigh;
    Set(End);
    Samples(HalfClock);
    End.Select = true;
    Set(End);
    Samples(HalfClock);
}

void TAnalyserCapture::Frame(const std::vector<uint8_t>& Sent, const std::vector<uint8_t>& Answers, size_t AnswerFrom)
{
    if (!Written) {
        Set(Now);
        Samples(HalfClock);
    }
    TLevels Next = Now;
    Next.Select = false;
    Set(Next);
    Samples(HalfClock);
    for (size_t Byte = 0; Byte < Sent.size(); ++Byte)
        for (int I = 7; I >= 0; --I) {
            const bool Driven = Byte >= AnswerFrom && Byte - AnswerFrom < Answers.size();
            Bit((Sent[Byte] >> I) & 1,
                Driven ? std::optional<bool>((Answers[Byte - AnswerFrom] >> I) & 1) : std::nullopt);
        }
    EndFrame();
}

void TAnalyserCapture::Read(const std::vector<uint8_t>& Sent, const std::vector<uint8_t>& Answers)
{
    std::vector<uint8_t> All = Sent;
    All.resize(Sent.size() + Answers.size(), 0x00);
    Frame(All, Answers, Sent.size());
}

void TAnalyserCapture::PollStatus(uint64_t BusyNs, uint64_t IntervalNs, uint8_t Busy, uint8_t Ready)
{
    const uint64_t Until = NowNs() + BusyNs;
    while (NowNs() < Until) {
        Read({0x05}, {Busy});
        Wait(IntervalNs);
    }
    Read({0x05}, {Ready});
}

void TAnalyserCapture::Wait(uint64_t Ns)
{
    Samples((Ns + SampleNs - 1) / SampleNs);
}
