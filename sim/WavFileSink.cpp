#include "WavFileSink.h"

#include <QtEndian>

#include <array>
#include <limits>

namespace {
constexpr quint64 HeaderBytes = 44;
// The RIFF size field is 32 bits.
constexpr quint64 MaxDataBytes = std::numeric_limits<quint32>::max() - HeaderBytes;

void Put32(char* At, quint32 Value)
{
    qToLittleEndian(Value, At);
}
void Put16(char* At, quint16 Value)
{
    qToLittleEndian(Value, At);
}
} // namespace

TWavFileSink::TWavFileSink(const QString& Path)
    : File(Path)
{
    Open = File.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteHeader();
    if (!Open)
        Error = File.errorString();
}

bool TWavFileSink::WriteHeader()
{
    const unsigned Rate = FileRate ? FileRate : DefaultRate;
    std::array<char, HeaderBytes> Header{};
    std::copy_n("RIFF", 4, &Header[0]);
    Put32(&Header[4], static_cast<quint32>(36 + DataBytes));
    std::copy_n("WAVEfmt ", 8, &Header[8]);
    Put32(&Header[16], 16);
    Put16(&Header[20], 1); // PCM
    Put16(&Header[22], 2);
    Put32(&Header[24], Rate);
    Put32(&Header[28], Rate * 4);
    Put16(&Header[32], 4);
    Put16(&Header[34], 16);
    std::copy_n("data", 4, &Header[36]);
    Put32(&Header[40], static_cast<quint32>(DataBytes));
    return File.seek(0) && File.write(Header.data(), HeaderBytes) == qint64(HeaderBytes);
}

void TWavFileSink::Write(const char* Bytes, qint64 Count)
{
    if (DataBytes + quint64(Count) > MaxDataBytes) {
        Full = true;
        return;
    }
    if (File.write(Bytes, Count) != Count) {
        Failed = true;
        Error = File.errorString();
        return;
    }
    DataBytes += quint64(Count);
}

void TWavFileSink::Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate)
{
    if (!Open || Failed || Full || Frames == 0)
        return;
    if (FileRate == 0)
        FileRate = SampleRate;
    if (SampleRate == FileRate) {
        Write(reinterpret_cast<const char*>(Stereo), static_cast<qint64>(Frames) * 4);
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
    Write(reinterpret_cast<const char*>(Converted.data()), static_cast<qint64>(Converted.size()) * 2);
}

bool TWavFileSink::Finish()
{
    if (!Open)
        return false;
    if (!Failed && !WriteHeader()) {
        Failed = true;
        Error = File.errorString();
    }
    if (Failed) {
        File.cancelWriting();
        return false;
    }
    if (!File.commit()) {
        Error = File.errorString();
        return false;
    }
    return true;
}
