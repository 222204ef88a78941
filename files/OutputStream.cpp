#include "OutputStream.h"

namespace {
constexpr size_t BufferBytes = 1 << 16;
}

TOutputStream::TOutputStream(TOutputFile& File)
    : std::ostream(static_cast<std::streambuf*>(this))
    , File(File)
    , Buffer(BufferBytes)
{
    setp(Buffer.data(), Buffer.data() + Buffer.size());
}

TOutputStream::~TOutputStream() = default;

bool TOutputStream::Drain()
{
    const auto Count = static_cast<size_t>(pptr() - pbase());
    setp(Buffer.data(), Buffer.data() + Buffer.size());
    if (Count == 0 || !Error.empty())
        return Error.empty();
    try {
        File.Write(Buffer.data(), Count);
    } catch (const std::exception& Failure) {
        Error = Failure.what();
    }
    return Error.empty();
}

std::streambuf::int_type TOutputStream::overflow(std::streambuf::int_type Character)
{
    if (!Drain())
        return std::streambuf::traits_type::eof();
    if (!std::streambuf::traits_type::eq_int_type(Character, std::streambuf::traits_type::eof())) {
        *pptr() = std::streambuf::traits_type::to_char_type(Character);
        pbump(1);
    }
    return std::streambuf::traits_type::not_eof(Character);
}

int TOutputStream::sync()
{
    return Drain() ? 0 : -1;
}

bool TOutputStream::FlushAll()
{
    flush();
    return Error.empty() && good();
}
