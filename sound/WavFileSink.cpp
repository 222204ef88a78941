#include "WavFileSink.h"

#include <array>
#include <limits>
#include <vector>

namespace {
constexpr uint64_t HeaderBytes = 44;
// What a stream's header says of a length nobody knows yet.
constexpr uint32_t OpenLength = std::numeric_limits<uint32_t>::max();

void Put32(char* At, uint32_t Value)
{
    for (int I = 0; I < 4; ++I)
        At[I] = static_cast<char>(Value >> (8 * I));
}
void Put16(char* At, uint16_t Value)
{
    At[0] = static_cast<char>(Value);
    At[1] = static_cast<char>(Value >> 8);
}
} // namespace

TWavFileSink::TWavFileSink(const std::string& Path, TStopQuery Stop, uint64_t MostBytes)
    : File(Path, Stop)
    , Stop(std::move(Stop))
    , MostBytes(MostBytes)
{
    // A file that can be rewritten gets its header now and completed at the
    // end; a stream only once the rate is known.
    if (File.Seekable()) {
        WriteHeader(0, false);
        HeaderSent = true;
    }
}

void TWavFileSink::WriteHeader(uint32_t DataSize, bool Rewrite)
{
    const unsigned Rate = FileRate ? FileRate : DefaultRate;
    std::array<char, HeaderBytes> Header{};
    std::copy_n("RIFF", 4, &Header[0]);
    Put32(&Header[4], DataSize == OpenLength ? OpenLength : static_cast<uint32_t>(36 + DataSize));
    std::copy_n("WAVEfmt ", 8, &Header[8]);
    Put32(&Header[16], 16);
    Put16(&Header[20], 1); // PCM
    Put16(&Header[22], 2);
    Put32(&Header[24], Rate);
    Put32(&Header[28], Rate * 4);
    Put16(&Header[32], 4);
    Put16(&Header[34], 16);
    std::copy_n("data", 4, &Header[36]);
    Put32(&Header[40], DataSize);
    if (Rewrite)
        File.WriteAt(0, Header.data(), HeaderBytes);
    else
        File.Write(Header.data(), HeaderBytes);
}

// A failure is kept for Finish: the bench that plays cannot stop for it.
void TWavFileSink::Write(const char* Bytes, size_t Count)
{
    if (DataBytes + Count > MostBytes) {
        Full = true;
        return;
    }
    try {
        if (!HeaderSent) {
            WriteHeader(OpenLength, false);
            HeaderSent = true;
        }
        File.Write(Bytes, Count);
    } catch (const std::exception& Failure) {
        Error = Failure.what();
        return;
    }
    DataBytes += Count;
}

void TWavFileSink::Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate)
{
    if (!Error.empty() || Full || Frames == 0)
        return;
    if (FileRate == 0)
        FileRate = SampleRate;
    if (SampleRate == FileRate) {
        Write(reinterpret_cast<const char*>(Stereo), Frames * 4);
        return;
    }
    // Nearest sample at the file's rate.
    const double Step = double(SampleRate) / FileRate;
    std::vector<int16_t> Converted;
    for (; Position < double(Frames); Position += Step) {
        const size_t Frame = static_cast<size_t>(Position);
        Converted.push_back(Stereo[Frame * 2]);
        Converted.push_back(Stereo[Frame * 2 + 1]);
    }
    Position -= double(Frames);
    Write(reinterpret_cast<const char*>(Converted.data()), Converted.size() * 2);
}

void TWavFileSink::Finish()
{
    if (!Error.empty())
        throw TFileError(Error);
    if (File.Seekable())
        WriteHeader(static_cast<uint32_t>(DataBytes), true);
    else if (!HeaderSent)
        WriteHeader(OpenLength, false);
    File.Commit();
}
