#include "HoldingBackend.h"

#include "port/ParallelPortFunctions.h"

namespace {
constexpr uint8_t OutputLines = 0x1F;
}

void THoldingBackend::Flush()
{
    if (!Held.empty())
        SendHeld(nullptr, 0);
}

void THoldingBackend::SendHeld(uint8_t* Answer, size_t AnswerBytes)
{
    std::vector<uint8_t> Sending;
    Sending.swap(Held);
    ++TransferCount;
    if (AnswerBytes > 0)
        ++RoundTripCount;
    Exchange(Sending, Answer, AnswerBytes);
}

uint8_t THoldingBackend::Read(uint16_t Port)
{
    switch (Port) {
    case DataPort:
        return Last;
    case StatusPort: {
        EncodeInputRead(Held);
        std::vector<uint8_t> Answer(InputAnswerBytes());
        SendHeld(Answer.data(), Answer.size());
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
        EncodeLines(Value & OutputLines, Held);
}
