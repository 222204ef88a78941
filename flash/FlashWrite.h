#pragma once

#include "FlashProgrammer.h"
#include "FlashRecovery.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Where a write keeps what the blocks it erases held, from before the first
// erase until every erased block holds its data again: beside the input or
// where --backup says on the command line, in the user's data folder for
// the page.
class TRecoveryKeeper {
public:
    virtual ~TRecoveryKeeper() = default;
    // Written and synced to the disk; raises when it cannot be.
    virtual void Keep(const TFlashRecovery& Recovery) = 0;
    // Every block the write erased holds its data: what was kept may go.
    virtual void Drop() = 0;
    // Where it is kept, as messages name it.
    virtual std::string Where() const = 0;
    // What puts it back, said after "; ": "korvane-cli flash restore FILE
    // puts it back".
    virtual std::string PutsItBack() const = 0;
};

// One write of given bytes on a chip, as the command line and the page run
// it: the areas around the bytes read and the write planned; once it is
// confirmed, the protection in its way cleared for it, what the erases will
// take kept, the plan run; then the bytes verified. It knows its stage, so
// what a stop or a failure leaves is said here, for every caller alike. Each
// step runs on the programmer it is handed: the page plans and changes in two
// jobs, with the user's answer between them.
class TFlashWrite {
public:
    // Spans in address order, apart and inside the chip; Of names them in
    // messages ("fw.bin", "the buffer").
    TFlashWrite(std::vector<TFlashSpan> Spans, std::string Of);

    // Reads the areas around the given bytes and plans.
    const TFlashPlan& Plan(TFlashProgrammer& Programmer, const TFlashProgress& Progress = {});
    const TFlashPlan& Planned() const { return WritePlan; }
    bool ChangesNothing() const { return WritePlan.Erases.empty() && WritePlan.Pages.empty(); }
    uint64_t GivenCount() const { return GivenBytes; }
    const std::vector<TFlashSpan>& Spans() const { return Data; }

    // Runs the plan: the protection in its way cleared for the job and said
    // through Say (TFlashRefused with KeepProtection, or where the chip keeps
    // it), what the erases take kept by Keeper (nullptr where the caller
    // keeps it already), then the erases and programs.
    void Change(TFlashProgrammer& Programmer, TRecoveryKeeper* Keeper, bool KeepProtection,
        const std::function<void(const std::string&)>& Say, const TFlashProgress& Progress = {});
    // The first address whose byte differs from the given bytes, or none.
    std::optional<uint32_t> Verify(TFlashProgrammer& Programmer, const TFlashProgress& Progress = {});
    // The chip holds what it must: what was kept goes.
    void Ended();

    // What a stop left, said after "stopped "; what was kept goes where every
    // block holds its data.
    std::string Stopped(const TFlashStopped& Stop);
    // A failure said with what it left: the blocks that may lack their data
    // and how to put them back; what was kept goes where nothing lacks, and
    // stays where a verify was cut short.
    std::string Failed(const std::string& Error);
    // After a verify that failed: "; what the erased blocks (...) held is in
    // FILE; ... puts it back", or "" where nothing was kept.
    std::string KeptText() const;

private:
    enum class TStage { Planning, Planned, Changing, Verifying, Ended };

    std::string DoneText() const;
    std::string LackingText() const;
    void Release();

    std::vector<TFlashSpan> Data;
    std::string Of;
    uint64_t GivenBytes = 0;
    uint64_t ReadBytes = 0;
    TFlashPlan WritePlan;
    TStage At = TStage::Planning;
    TRecoveryKeeper* Keeper = nullptr;
    bool Kept = false;
    // Where the change came to, and the erased blocks it left lacking.
    uint64_t Reached = 0;
    std::vector<TPlannedErase> Lacking;
};

// "0x010000..0x01FFFF, 0x030000..0x030FFF".
std::string BlocksText(const std::vector<TPlannedErase>& Blocks);
