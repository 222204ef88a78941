#pragma once

#include "files/OutputFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file behind the bench's flash for one run, opened before the port. It
// must hold exactly the chip's size, or not exist yet. It is locked for the
// whole run, shared by a command that only reads the chip and exclusively by
// one that may change it, so two runs never write it at once: the second is
// refused at once. It is written back, keeping its mode and owner, only when
// a command that may change the chip succeeded and the cells now differ from
// the file; a new file is made only then. A run that fails or is stopped
// leaves it as it was.
class TFlashImageFile {
public:
    // Raises TUsageError when the file cannot serve.
    TFlashImageFile(const std::string& Path, uint64_t ChipSize, bool MayChange);
    ~TFlashImageFile();
    TFlashImageFile(const TFlashImageFile&) = delete;
    TFlashImageFile& operator=(const TFlashImageFile&) = delete;

    // The file's bytes; nothing when it does not exist yet.
    const std::optional<std::vector<uint8_t>>& Contents() const { return Held; }
    bool IsNew() const { return !Held; }
    // Writes Cells when the command may change the chip and they differ from
    // the file (or it is new); true when written.
    bool WriteBack(const std::vector<uint8_t>& Cells);

private:
    [[noreturn]] void Refuse(const std::string& Why) const;
    void Open(uint64_t ChipSize, bool MayChange);
    void OpenForChange();
    void Release();
    void Load(uint64_t ChipSize);

    std::string Path;
    int Descriptor = -1;
    bool Created = false;
    bool Written = false;
    std::optional<std::vector<uint8_t>> Held;
    std::optional<TOutputFile> Output;
};
