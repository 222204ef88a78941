#pragma once

#include "SoundFrame.h"

#include <memory>
#include <optional>
#include <vector>

struct OggVorbis_File;

// libvorbisfile fed an Ogg Vorbis stream as it arrives, as a decoder chip
// sees it. Its read callback gives what has come so far; running out is no
// end to vorbisfile, which keeps a partial page and goes on when more comes.
class TOggDecoder {
public:
    TOggDecoder();
    ~TOggDecoder();
    TOggDecoder(const TOggDecoder&) = delete;
    TOggDecoder& operator=(const TOggDecoder&) = delete;

    void Restart();
    void Feed(const uint8_t* Bytes, size_t Count);
    std::optional<TSoundFrame> NextFrame();
    // Whether the headers were read and not refused.
    bool Opened() const { return Open; }
    // The headers could not be read from all the bytes held back for them.
    bool Refused() const { return Failed; }
    // Stream bytes fed that no page has taken yet.
    size_t HeldBytes() const;
    // The stream's nominal bit rate, 0 when it gives none.
    long NominalBitRate() const;

    static size_t Read(void* Buffer, size_t Size, size_t Count, void* Self);

private:
    bool TryOpen();

    std::unique_ptr<OggVorbis_File> File;
    bool Open = false;
    bool Failed = false;
    // Until the headers open, every byte is kept so that a second try
    // starts from the stream's beginning.
    std::vector<uint8_t> Pending;
    size_t ReadAt = 0;
    size_t TriedAt = 0; // bytes held at the last try to open
    std::vector<int16_t> Pcm;
};
