#include "HoldingBackend.h"

#include "port/ParallelPortFunctions.h"

namespace {
constexpr uint8_t OutputLines = 0x1F;
}

void THoldingBackend::Flush()
{
    if (!Held.empty())
        SendHeld();
}

void THoldingBackend::ExpectAnswer(uint8_t* Into, size_t Count, bool Reversed)
{
    Expected.push_back({Into, Count, Reversed});
}

void THoldingBackend::SendHeld()
{
    std::vector<TExpected> Answers;
    Answers.swap(Expected);
    size_t AnswerBytes = 0;
    for (const TExpected& Answer : Answers)
        AnswerBytes += Answer.Count;
    if (AnswerBytes > 0)
        EncodeAnswerNow();
    std::vector<uint8_t> Sending;
    Sending.swap(Held);
    std::vector<size_t> Ends;
    Ends.swap(TransferEnds);
    ++TransferCount;
    if (AnswerBytes > 0)
        ++RoundTripCount;
    std::vector<uint8_t> Answer(AnswerBytes);
    Exchange(Sending, Ends, Answer.data(), AnswerBytes);
    size_t At = 0;
    for (const TExpected& Expected : Answers) {
        if (Expected.Into)
            for (size_t I = 0; I < Expected.Count; ++I)
                Expected.Into[I] = Expected.Reversed ? BitsReversed(Answer[At + I]) : Answer[At + I];
        At += Expected.Count;
    }
}

uint8_t THoldingBackend::Read(uint16_t Port)
{
    switch (Port) {
    case DataPort:
        return Last;
    case StatusPort: {
        EncodeInputRead();
        std::vector<uint8_t> Answer(InputAnswerBytes());
        ExpectAnswer(Answer.data(), Answer.size());
        SendHeld();
        return StatusFromAnswer(Answer.data());
    }
    case ControlPort:
        return Control;
    default:
        return 0xFF; // nothing answers there
    }
}

// A write that changes no line is no line change: nothing to send.
void THoldingBackend::Write(uint16_t Port, uint8_t Value)
{
    if (Port == ControlPort)
        Control = Value;
    if (Port != DataPort)
        return;
    const bool Changes = ((Value ^ Last) & OutputLines) != 0;
    Last = Value;
    if (Changes)
        EncodeLines(Value & OutputLines);
}
