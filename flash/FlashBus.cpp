#include "FlashBus.h"

#include "chips/SpiNorFlash.h"
#include "port/Session.h"

#include <algorithm>
#include <string>

using namespace SpiNor;

TFlashBus::TFlashBus(TSession& Session)
    : Bus(Session)
    , Frames(Session.SpiFrames())
{
}

bool TFlashBus::QueuesFrames() const
{
    return Frames.QueuesFrames();
}

void TFlashBus::SetAddressing(unsigned Bytes, bool Opcodes)
{
    Addressing = Bytes;
    FourByteOpcodes = Opcodes;
}

void TFlashBus::SendAddressed(uint8_t Opcode, uint32_t Address)
{
    std::vector<uint8_t> Bytes;
    Bytes.push_back(Addressing == 4 && FourByteOpcodes && FourByteOpcode(Opcode) ? FourByteOpcode(Opcode) : Opcode);
    for (int Shift = 8 * (int(Addressing) - 1); Shift >= 0; Shift -= 8)
        Bytes.push_back(static_cast<uint8_t>(Address >> Shift));
    Frames.Send(Bytes.data(), Bytes.size());
}

std::array<uint8_t, 3> TFlashBus::ReadId()
{
    std::array<uint8_t, 3> Id{};
    Frames.Begin();
    Frames.Send(&OpJedecId, 1);
    Frames.Receive(Id.data(), Id.size());
    Frames.End();
    return Id;
}

std::vector<uint8_t> TFlashBus::ReadSfdp(uint32_t Address, uint32_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    const uint8_t Command[] = {OpReadSfdp, static_cast<uint8_t>(Address >> 16), static_cast<uint8_t>(Address >> 8),
        static_cast<uint8_t>(Address), 0x00};
    Frames.Begin();
    Frames.Send(Command, sizeof Command);
    Frames.Receive(Bytes.data(), Bytes.size());
    Frames.End();
    return Bytes;
}

uint8_t TFlashBus::ReadStatus(uint8_t Opcode)
{
    return ReadRegister(Opcode, 1).front();
}

std::vector<uint8_t> TFlashBus::ReadRegisterAt(uint8_t Opcode, uint32_t Address, size_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    Frames.Begin();
    SendAddressed(Opcode, Address);
    Frames.Receive(Bytes.data(), Bytes.size());
    Frames.End();
    return Bytes;
}

std::vector<uint8_t> TFlashBus::ReadRegister(uint8_t Opcode, size_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    Frames.Begin();
    Frames.Send(&Opcode, 1);
    Frames.Receive(Bytes.data(), Bytes.size());
    Frames.End();
    return Bytes;
}

void TFlashBus::Command(uint8_t Opcode)
{
    Frames.Begin();
    Frames.Send(&Opcode, 1);
    Frames.End();
}

void TFlashBus::Command(uint8_t Opcode, const std::vector<uint8_t>& Data)
{
    Frames.Begin();
    Frames.Send(&Opcode, 1);
    Frames.Send(Data.data(), Data.size());
    Frames.End();
}

uint32_t TFlashBus::Read(
    uint32_t Address, uint32_t Length, uint32_t Piece, const TFlashChunk& Chunk, const std::function<bool()>& Stop)
{
    std::vector<uint8_t> Bytes(std::min(Length, Piece));
    uint32_t Done = 0;
    Frames.Begin();
    SendAddressed(OpRead, Address);
    while (Done < Length && !(Done > 0 && Stop && Stop())) {
        const uint32_t Count = std::min(Piece, Length - Done);
        Frames.Receive(Bytes.data(), Count);
        Done += Count;
        Chunk(Bytes.data(), Count);
    }
    Frames.End();
    return Done;
}

void TFlashBus::WriteEnabled(uint8_t Opcode, uint32_t Address)
{
    Command(OpWriteEnable);
    Frames.Begin();
    SendAddressed(Opcode, Address);
    Frames.End();
}

uint8_t TFlashBus::WaitReady(uint32_t TimeoutMs)
{
    TMillisecondClock& Clock = Bus.Clock();
    const uint32_t Start = Clock.Milliseconds();
    for (;;) {
        const uint8_t Status = ReadStatus(OpReadStatus);
        if (!(Status & StatusBusy))
            return Status;
        if (Clock.Milliseconds() - Start > TimeoutMs)
            throw TFlashTimeout("the flash stayed busy for more than " + std::to_string(TimeoutMs) + " ms");
    }
}

std::vector<uint8_t> TFlashBus::ProgramPages(const std::vector<TPageWrite>& Pages, uint32_t ProgramUs)
{
    std::vector<uint8_t> Polls(Pages.size());
    for (size_t I = 0; I < Pages.size(); ++I) {
        Command(OpWriteEnable);
        Frames.Begin();
        SendAddressed(OpPageProgram, Pages[I].Address);
        Frames.Send(Pages[I].Bytes, Pages[I].Count);
        Frames.End();
        Frames.Pause(ProgramUs);
        Frames.Begin();
        Frames.Send(&OpReadStatus, 1);
        Frames.ReceiveLater(&Polls[I], 1);
        Frames.End();
    }
    Frames.Collect();
    return Polls;
}
