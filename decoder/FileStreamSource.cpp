#include "FileStreamSource.h"

namespace {
// Short enough that the player looks at its messages and stops often.
constexpr int StreamWaitMs = 100;
} // namespace

TFileStreamSource::TFileStreamSource(const std::string& Path)
{
    try {
        Input = std::make_unique<TInputStream>(Path);
    } catch (const TFileError& Failure) {
        Error = Failure.Cause();
    }
}

int64_t TFileStreamSource::Size() const
{
    return Input ? static_cast<int64_t>(Input->Size().value_or(0)) : 0;
}

int64_t TFileStreamSource::BytesRead() const
{
    return Input ? static_cast<int64_t>(Input->Position()) : 0;
}

// A read that fails midway ends the stream rather than spinning on it.
int64_t TFileStreamSource::Read(uint8_t* Buffer, int64_t Max)
{
    if (!Input || Failed() || Max <= 0)
        return 0;
    try {
        return static_cast<int64_t>(Input->Read(Buffer, static_cast<size_t>(Max), StreamWaitMs));
    } catch (const TFileError& Failure) {
        Error = Failure.Cause();
        return 0;
    }
}

bool TFileStreamSource::AtEnd()
{
    return !Input || Failed() || Input->AtEnd();
}
