#include "FlashJobs.h"

#include "chips/SpiNorFlash.h"
#include "flash/FlashProgrammer.h"

namespace {

TFlashChip Chip(TSession& Session)
{
    TFlashBus Bus(Session);
    return IdentifyFlashChip(Bus, "");
}

} // namespace

std::array<uint8_t, 3> ReadFlashId(TSession& Session)
{
    return TFlashBus(Session).ReadId();
}

uint8_t ReadFlashStatus(TSession& Session)
{
    return TFlashBus(Session).ReadStatus(SpiNor::OpReadStatus);
}

std::vector<uint8_t> ReadFlash(TSession& Session, uint32_t Address, uint32_t Length)
{
    TFlashProgrammer Programmer(Session, Chip(Session), 3000);
    std::vector<uint8_t> Bytes = Programmer.Read(Address, Length);
    Programmer.Finish();
    return Bytes;
}

void WriteFlash(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, uint32_t TimeoutMs)
{
    TFlashProgrammer Programmer(Session, Chip(Session), TimeoutMs);
    Programmer.Execute(Programmer.PlanWrite({{Offset, Data}}));
    Programmer.Finish();
}

std::optional<uint32_t> VerifyFlash(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data)
{
    TFlashProgrammer Programmer(Session, Chip(Session), 3000);
    const std::optional<uint32_t> Difference = Programmer.Verify(Offset, Data);
    Programmer.Finish();
    return Difference;
}

void EraseFlash(TSession& Session, uint32_t Offset, uint32_t Length, uint32_t TimeoutMs)
{
    TFlashProgrammer Programmer(Session, Chip(Session), TimeoutMs);
    Programmer.Execute(PlanErase(Programmer.Part(), Offset, Length));
    Programmer.Finish();
}
