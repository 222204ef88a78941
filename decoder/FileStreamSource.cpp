#include "FileStreamSource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

TFileStreamSource::TFileStreamSource(const std::string& Path)
{
    // A folder opens for reading on some systems, but is no stream.
    std::error_code Ignored;
    if (std::filesystem::is_directory(Path, Ignored)) {
        Error = std::strerror(EISDIR);
        return;
    }
    File = std::fopen(Path.c_str(), "rb");
    if (!File) {
        Error = std::strerror(errno);
        return;
    }
    if (std::fseek(File, 0, SEEK_END) == 0)
        FileSize = std::ftell(File);
    std::rewind(File);
}

TFileStreamSource::~TFileStreamSource()
{
    if (File)
        std::fclose(File);
}

int64_t TFileStreamSource::Read(uint8_t* Buffer, int64_t Max)
{
    if (!File || Max <= 0)
        return 0;
    const auto Count = static_cast<int64_t>(std::fread(Buffer, 1, static_cast<size_t>(Max), File));
    Position += Count;
    // A read that fails midway ends the stream rather than spinning on it.
    if (Count < Max && std::ferror(File))
        Position = FileSize;
    return Count;
}
