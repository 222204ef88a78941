#pragma once

#include "CliRig.h"
#include "CliRun.h"

#include "chips/FlashProtection.h"
#include "files/OutputFile.h"
#include "flash/FlashRecovery.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the flash commands were given on the command line, and what they
// prepared before the port opened (the input read, the outputs checked).
struct TFlashOptions {
    std::string In;
    std::string Out;
    std::optional<uint64_t> Offset;
    std::optional<uint64_t> Length;
    std::optional<uint64_t> Sector;
    std::optional<uint64_t> TimeoutMs;
    bool NoVerify = false;
    bool DryRun = false;
    bool KeepProtection = false;
    bool VoltageChecked = false;
    std::string Backup;
    bool ProtectNone = false;
    bool ProtectAll = false;
    std::string ProtectRange;
    std::optional<TAddressRange> ProtectRangeParsed;

    std::vector<uint8_t> Data;
    std::unique_ptr<TOutputFile> Output;
    std::string RecoveryPath;
    std::unique_ptr<TOutputFile> Recovery;
    std::optional<TFlashRecovery> Restoring;

    uint32_t Timeout() const;
};

// The work of each flash command on the run's port; Rig holds the options
// every command takes (--flash-chip, and what the restore hint repeats).
void FlashId(TCliRun& Run, const TRigOptions& Rig);
void FlashParts(TCliRun& Run);
void FlashStatus(TCliRun& Run, const TRigOptions& Rig);
void FlashProtect(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig);
void FlashRead(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig);
void FlashVerify(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig);
void FlashWrite(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig);
void FlashErase(TCliRun& Run, const TFlashOptions& O, const TRigOptions& Rig);
void FlashRestore(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig);

// Before the port opens: the file to program or compare, whole and not
// empty; where a write keeps what it erases (beside the input, or --backup).
void ReadFlashData(TCliRun& Run, TFlashOptions& O, const char* Doing);
void CheckProtectOptions(TFlashOptions& O);
void PrepareRecovery(TCliRun& Run, TFlashOptions& O, const TRigOptions& Rig);
void ReadRecovery(TCliRun& Run, TFlashOptions& O);
