#pragma once

#include "Player.h"

#include <cstdio>
#include <string>

// A file on disk as the player's source, read as it plays.
class TFileStreamSource final : public TStreamSource {
public:
    explicit TFileStreamSource(const std::string& Path);
    ~TFileStreamSource() override;
    TFileStreamSource(const TFileStreamSource&) = delete;
    TFileStreamSource& operator=(const TFileStreamSource&) = delete;

    bool IsOpen() const { return File != nullptr; }
    // Why the file could not be opened, in the system's words.
    const std::string& ErrorText() const { return Error; }
    int64_t Size() const { return FileSize; }
    int64_t BytesRead() const { return Position; }

    int64_t Read(uint8_t* Buffer, int64_t Max) override;
    bool AtEnd() override { return Position >= FileSize; }

private:
    std::FILE* File = nullptr;
    std::string Error;
    int64_t FileSize = 0;
    int64_t Position = 0;
};
