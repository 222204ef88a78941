#pragma once

#include "flash/FlashRecovery.h"
#include "flash/FlashWrite.h"

#include <optional>
#include <string>
#include <vector>

// The page keeps what a write's erases take in the user's data folder, where
// the page finds it again after a write cut short, even after a restart.
class TPageRecovery final : public TRecoveryKeeper {
public:
    // Raises std::runtime_error naming why it could not be written.
    void Keep(const TFlashRecovery& Recovery) override;
    void Drop() override;
    std::string Where() const override { return Path; }
    std::string PutsItBack() const override;

    // What is kept still, once the write has ended; none after Drop.
    const std::optional<TFlashRecovery>& Held() const { return Kept; }

private:
    std::string Path;
    std::optional<TFlashRecovery> Kept;
};

// The recovery files in the user's data folder, oldest first.
std::vector<std::string> RecoveryFilesLeft();
// A recovery file's bytes read and checked; raises std::runtime_error
// naming what is wrong.
TFlashRecovery ReadRecoveryFile(const std::string& Path);
// Whether Path lies in the user's data folder, which the page tidies.
bool InRecoveryFolder(const std::string& Path);
