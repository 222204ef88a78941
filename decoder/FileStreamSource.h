#pragma once

#include "Player.h"

#include "files/InputStream.h"

#include <memory>
#include <string>

// A file as the player's source, read as it plays: a regular file, or a pipe
// or FIFO, whose bytes are played as they come. While a stream has nothing to
// give, a read waits a little and gives nothing, so the player goes on
// handling messages and stops.
class TFileStreamSource final : public TStreamSource {
public:
    explicit TFileStreamSource(const std::string& Path);

    bool IsOpen() const { return Input != nullptr; }
    // Why the file could not be opened, or why reading it ended early.
    const std::string& ErrorText() const { return Error; }
    bool Failed() const { return !Error.empty(); }
    // The file's size when it was opened; 0 for a stream.
    int64_t Size() const;
    int64_t BytesRead() const;

    int64_t Read(uint8_t* Buffer, int64_t Max) override;
    bool AtEnd() override;

private:
    std::unique_ptr<TInputStream> Input;
    std::string Error;
};
