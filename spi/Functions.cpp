/*
 * Reads and writes integers and length-prefixed strings in a byte order that does not depend on
 * the machine. The string functions build on the integer ones, so "AB" is stored as 02 00 00 00 41
 * 42.
 */
#include "Functions.h"

#include <cstdint>

void WriteStreamInteger(int32_t Value, std::ostream& Stream)
{
    // Shifting the unsigned form gives the two's complement bytes: -2 is written as FE FF FF FF.
    const auto Bits = static_cast<uint32_t>(Value);
    const char Bytes[4] = {static_cast<char>(Bits & 0xFF), static_cast<char>((Bits >> 8) & 0xFF),
        static_cast<char>((Bits >> 16) & 0xFF), static_cast<char>((Bits >> 24) & 0xFF)};
    Stream.write(Bytes, 4);
}

bool ReadStreamInteger(std::istream& Stream, int32_t& Value)
{
    // Unsigned, so that a byte of 0x80 or more is not sign-extended into the higher bytes. Value
    // stays untouched when fewer than four bytes arrive.
    unsigned char Bytes[4];
    if (!Stream.read(reinterpret_cast<char*>(Bytes), 4))
        return false;
    Value = static_cast<int32_t>(
        uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 | uint32_t(Bytes[3]) << 24);
    return true;
}

void WriteStreamString(const std::string& Text, std::ostream* Stream)
{
    if (!Stream)
        return;
    WriteStreamInteger(static_cast<int32_t>(Text.size()), *Stream);
    Stream->write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

namespace {

// Bytes left in a seekable stream, so that a stored length is checked before
// anything is allocated for it.
std::streamoff Remaining(std::istream& Stream)
{
    const std::streampos Here = Stream.tellg();
    Stream.seekg(0, std::ios::end);
    const std::streampos End = Stream.tellg();
    Stream.seekg(Here);
    return End - Here;
}

} // namespace

bool ReadStreamString(std::istream* Stream, std::string& Text)
{
    Text.clear();
    if (!Stream)
        return false;
    int32_t Length = 0;
    // The order matters: the length must have been read before the remaining bytes are measured. A
    // failure here leaves the stream past whatever was read.
    if (!ReadStreamInteger(*Stream, Length) || Length < 0 || Length > Remaining(*Stream))
        return false;
    Text.resize(static_cast<size_t>(Length));
    return static_cast<bool>(Stream->read(Text.data(), Length));
}
