#pragma once

#include "FlashBus.h"
#include "FlashChip.h"
#include "FlashPlan.h"
#include "FlashStatus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TSession;

// Raised when the session asks to stop between two pieces of long work;
// what was started was finished first (an erased block programmed back
// whole where that takes no more than about a second). Done counts the
// bytes completed from the start of the work.
class TFlashStopped : public std::runtime_error {
public:
    explicit TFlashStopped(uint64_t Done)
        : std::runtime_error("stopped")
        , Done(Done)
    {
    }
    uint64_t Done;
};

// A job refused before the chip changed: the protection in its way kept,
// or a status register the chip would not take.
class TFlashRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a chip may stay busy before the programmer gives up: a large
// chip's whole erase.
constexpr uint32_t DefaultFlashTimeoutMs = 200'000;

// Bytes done of the total, as long work goes on.
using TFlashProgress = std::function<void(uint64_t Done, uint64_t Total)>;

// How long the rest of an erased block may take to be programmed back after
// a stop was asked; a longer rest is left, and the block named as lacking
// its data.
constexpr uint64_t FinishWithinNs = 1'000'000'000;

// One job on a chip: the chip in its address mode for the job (4-byte where
// it is larger than 16 MiB), its protection cleared for the job where asked;
// both set back when the job ends, done (Finish) or not (the destructor,
// after a failure or a stop).
class TFlashProgrammer {
public:
    TFlashProgrammer(TSession& Session, TFlashChip Chip, uint32_t TimeoutMs);
    ~TFlashProgrammer();
    TFlashProgrammer(const TFlashProgrammer&) = delete;
    TFlashProgrammer& operator=(const TFlashProgrammer&) = delete;

    const TFlashChip& Chip() const { return FlashChip; }
    const TFlashPart& Part() const { return FlashChip.Part; }
    TFlashBus& Bus() { return FlashBus; }
    // What a byte costs on this session's bus, for the plans' estimates.
    TPlanCost Cost() const;

    // Length bytes from Address handed to Chunk a piece at a time (4 KiB, or
    // 16 KiB where the adapter queues frames); a stop is taken between them.
    void ReadInto(uint32_t Address, uint32_t Length, const TFlashChunk& Chunk, const TFlashProgress& Progress = {});
    std::vector<uint8_t> Read(uint32_t Address, uint32_t Length, const TFlashProgress& Progress = {});
    // The first address whose byte differs from Data, or nothing.
    std::optional<uint32_t> Verify(
        uint32_t Offset, const std::vector<uint8_t>& Data, const TFlashProgress& Progress = {});
    // The same for each span in turn; Done counts the bytes of all.
    std::optional<uint32_t> Verify(const std::vector<TFlashSpan>& Spans, const TFlashProgress& Progress = {});

    // Reads what a write of Spans must know and plans it.
    TFlashPlan PlanWrite(const std::vector<TFlashSpan>& Spans, const TFlashProgress& Progress = {});
    // Runs a plan block by block in address order. A stop is taken between
    // blocks and page transfers; an erased block is programmed back whole
    // first where that takes at most FinishWithinNs.
    void Execute(const TFlashPlan& Plan, const TFlashProgress& Progress = {});
    // After Execute failed or was stopped: the blocks it erased (or had
    // begun to) that may not yet hold what they must.
    const std::vector<TPlannedErase>& Unfinished() const { return UnfinishedBlocks; }
    // After Execute: everything the plan does below this address is done.
    uint64_t Reached() const { return ReachedAddress; }
    // Told, once an operation, when a stop is asked while the chip is busy
    // with one it cannot cut short: "the chip erase under way ends in about
    // 6 s".
    void OnWaiting(std::function<void(const std::string&)> Listener) { Waiting = std::move(Listener); }

    TStatusRegisters Status() { return ReadStatusRegisters(FlashBus, Part()); }
    // The protection that stands in the plan's way as the chip says it now,
    // cleared for this job and set back as it was when the job ends; what
    // was cleared in words ("" when nothing stood in the way). TFlashRefused
    // where Keep says to keep it, or where the chip keeps its registers.
    std::string ClearProtectionInTheWay(const TFlashPlan& Plan, bool Keep);
    // Protection set on purpose: kept when the job ends.
    void SetProtection(const TStatusRegisters& Wanted);

    // Puts the chip back as the job found it (protection, 3-byte mode);
    // raises what that met.
    void Finish();

private:
    uint32_t Piece() const;
    void Restore();
    void ProgramPages(const TFlashPlan& Plan, size_t From, size_t To, const std::function<void(uint32_t)>& Programmed);
    void ProgramAai(uint32_t Address, const uint8_t* Bytes, uint32_t Count);
    void EraseBlock(const TPlannedErase& Erase);
    // Pauses the typical time of an operation the chip cannot cut short, then
    // waits until it is ready.
    void WaitOut(const std::string& What, uint32_t TypicalMs);

    TSession& JobSession;
    TFlashChip FlashChip;
    TFlashBus FlashBus;
    uint32_t TimeoutMs;
    bool FourByteEntered = false;
    std::optional<TStatusRegisters> Saved;
    std::vector<TPlannedErase> UnfinishedBlocks;
    uint64_t ReachedAddress = 0;
    std::function<void(const std::string&)> Waiting;
};
