#include "OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace {
// Headers of a real stream fit well within this; more without them is no
// Vorbis stream.
constexpr size_t MostHeaderBytes = 256 * 1024;
constexpr size_t MinimumRetryBytes = 256;
// A read that ends only the bytes so far is no error to vorbisfile.
constexpr ov_callbacks Callbacks = {TOggDecoder::Read, nullptr, nullptr, nullptr};
} // namespace

TOggDecoder::TOggDecoder()
    : File(std::make_unique<OggVorbis_File>())
{
}

TOggDecoder::~TOggDecoder()
{
    if (Open)
        ov_clear(File.get());
}

void TOggDecoder::Restart()
{
    if (Open)
        ov_clear(File.get());
    Open = Failed = false;
    TriedAt = 0;
    Pending.clear();
    ReadAt = 0;
}

size_t TOggDecoder::Read(void* Buffer, size_t Size, size_t Count, void* Self)
{
    auto& Decoder = *static_cast<TOggDecoder*>(Self);
    const size_t Bytes = std::min(Size * Count, Decoder.Pending.size() - Decoder.ReadAt);
    std::memcpy(Buffer, Decoder.Pending.data() + Decoder.ReadAt, Bytes);
    Decoder.ReadAt += Bytes;
    // Once open, what vorbisfile took is its own.
    if (Decoder.Open && Decoder.ReadAt == Decoder.Pending.size()) {
        Decoder.Pending.clear();
        Decoder.ReadAt = 0;
    }
    return Size ? Bytes / Size : 0;
}

void TOggDecoder::Feed(const uint8_t* Bytes, size_t Count)
{
    if (Failed)
        return;
    Pending.insert(Pending.end(), Bytes, Bytes + Count);
}

bool TOggDecoder::TryOpen()
{
    // The headers are read again from the start only once more bytes came.
    if (Pending.size() < TriedAt + MinimumRetryBytes)
        return false;
    TriedAt = Pending.size();
    ReadAt = 0;
    if (ov_open_callbacks(this, File.get(), nullptr, 0, Callbacks) == 0) {
        Open = true;
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(ReadAt));
        ReadAt = 0;
        return true;
    }
    // ov_open_callbacks clears the file itself when it fails.
    if (Pending.size() > MostHeaderBytes) {
        Failed = true;
        Pending.clear();
    }
    ReadAt = 0;
    return false;
}

std::optional<TSoundFrame> TOggDecoder::NextFrame()
{
    if (Failed || (!Open && !TryOpen()))
        return std::nullopt;
    Pcm.resize(8192);
    int Section = 0;
    for (;;) {
        const long Bytes = ov_read(File.get(), reinterpret_cast<char*>(Pcm.data()),
            static_cast<int>(Pcm.size() * sizeof(int16_t)), 0, 2, 1, &Section);
        if (Bytes == OV_HOLE)
            continue;
        if (Bytes <= 0)
            return std::nullopt;
        const vorbis_info* Info = ov_info(File.get(), -1);
        const auto Channels = static_cast<unsigned>(Info->channels);
        return TSoundFrame{
            Pcm.data(), static_cast<size_t>(Bytes) / (2u * Channels), Channels, static_cast<unsigned>(Info->rate)};
    }
}

size_t TOggDecoder::HeldBytes() const
{
    const size_t Unread = Pending.size() - ReadAt;
    return Open ? Unread + static_cast<size_t>(File->oy.fill - File->oy.returned) : Unread;
}

long TOggDecoder::NominalBitRate() const
{
    if (!Open)
        return 0;
    const vorbis_info* Info = ov_info(File.get(), -1);
    return Info ? std::max(Info->bitrate_nominal, 0L) : 0;
}
