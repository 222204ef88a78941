#pragma once

#include "OutputFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A file that keeps part of the bench between runs (the flash's cells, the
// bench's state), opened before the port. It must hold what it keeps (the
// chip's exact size, or at most a size), or not exist yet. It is locked for
// the whole run, from before it is read until after it is replaced, shared
// by a run that only reads and exclusively by one that may change it, so two
// runs never write it at once (the second is refused at once) and never
// lose each other's writes: a file replaced between its opening and its
// lock is opened again. A symbolic link is followed to the file it names; one
// that names no file is refused, as every other path that names no regular
// file is, at once. It is written back, keeping its mode and owner, only
// when a run that may change it succeeded and what it keeps now differs from
// the file; a new file is made only then. A run that fails or is stopped
// leaves it as it was.
class TKeptFile {
public:
    // What: "the flash image". Exact: the file must hold Size bytes, else at
    // most Size. Raises TFileError when the file cannot serve. Opened is
    // called between opening the file and locking it (a test widens the gap).
    TKeptFile(const std::string& Path, const std::string& What, uint64_t Size, bool Exact, bool MayChange,
        const std::function<void()>& Opened = {});
    ~TKeptFile();
    TKeptFile(const TKeptFile&) = delete;
    TKeptFile& operator=(const TKeptFile&) = delete;

    // The file's bytes; nothing when it does not exist yet.
    const std::optional<std::vector<uint8_t>>& Contents() const { return Held; }
    bool IsNew() const { return !Held; }
    // Writes Bytes when the command may change them and they differ from the
    // file (or it is new); true when written.
    bool WriteBack(const std::vector<uint8_t>& Bytes);

private:
    [[noreturn]] void Refuse(const std::string& Why) const;
    // Whether the file opened and locked is still the one the path names.
    bool Open(bool MayChange, const std::function<void()>& Opened);
    bool OpenForChange();
    void Release();
    void Load();

    std::string Path;
    std::string What;
    uint64_t Size;
    bool Exact;
    int Descriptor = -1;
    bool Created = false;
    bool Written = false;
    std::optional<std::vector<uint8_t>> Held;
    std::optional<TOutputFile> Output;
};
