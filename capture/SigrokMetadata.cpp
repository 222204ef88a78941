#include "SigrokMetadata.h"

#include <zip.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct TZipClose {
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
struct TZipFileClose {
    void operator()(zip_file_t* File) const { zip_fclose(File); }
};

bool Number(const std::string& Text, uint64_t& Value)
{
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size();
}

std::string ClaimIn(const std::string& Text)
{
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        const size_t Equals = Line.find('=');
        if (Equals == std::string::npos)
            continue;
        const std::string Key = Line.substr(0, Equals), Value = Line.substr(Equals + 1);
        uint64_t Count = 0;
        if ((Key == "total probes" || Key == "total analog") && Number(Value, Count) && Count > MostSessionChannels)
            return "it claims " + Value + (Key == "total probes" ? " logic" : " analog") + " channels; at most "
                + std::to_string(MostSessionChannels) + " are read";
        if ((Key.rfind("probe", 0) == 0 || Key.rfind("analog", 0) == 0) && Value.size() > MostChannelNameBytes)
            return "it names a channel with " + std::to_string(Value.size()) + " characters; at most "
                + std::to_string(MostChannelNameBytes) + " are read";
        if (Key == "unitsize" && Number(Value, Count) && Count > MostSessionChannels / 8)
            return "it claims " + Value + " bytes a sample; at most " + std::to_string(MostSessionChannels / 8)
                + " are read";
    }
    return {};
}

// A zip archive's entries come first and its directory last: a file that
// starts as one but has no directory was cut short.
std::string ZipFault(const std::string& Path, int Code)
{
    char Start[4] = {};
    std::ifstream(Path, std::ios::binary).read(Start, sizeof Start);
    if (Code == ZIP_ER_NOZIP)
        return std::string(Start, sizeof Start) == "PK\x03\x04"
            ? "it is cut short: a zip archive's entries without the directory that ends one"
            : "it is not a zip archive, as a sigrok session is";
    if (Code == ZIP_ER_INCONS)
        return "its zip archive is damaged or cut short: its directory disagrees with its entries";
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    std::string Text = std::string("its zip archive cannot be opened: ") + zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Text;
}

} // namespace

std::string SessionFault(const std::string& Path)
{
    std::error_code SizeError;
    if (std::filesystem::file_size(Path, SizeError) == 0 && !SizeError)
        return "it is empty";
    int Code = 0;
    const std::unique_ptr<zip_t, TZipClose> Archive(zip_open(Path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &Code));
    if (!Archive)
        return ZipFault(Path, Code);
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat(Archive.get(), "metadata", 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE))
        return "it holds no metadata file, as a sigrok session does";
    if (Stat.size > MostMetadataBytes)
        return "its metadata holds " + std::to_string(Stat.size) + " bytes; at most "
            + std::to_string(MostMetadataBytes) + " are read";
    const std::unique_ptr<zip_file_t, TZipFileClose> File(zip_fopen(Archive.get(), "metadata", 0));
    if (!File)
        return "its metadata cannot be read: " + std::string(zip_strerror(Archive.get()));
    std::vector<char> Text(MostMetadataBytes + 1);
    const zip_int64_t Read = zip_fread(File.get(), Text.data(), Text.size());
    if (Read < 0)
        return "its metadata is damaged: " + std::string(zip_file_strerror(File.get()));
    if (size_t(Read) > MostMetadataBytes)
        return "its metadata holds more than " + std::to_string(MostMetadataBytes) + " bytes";
    return ClaimIn(std::string(Text.data(), size_t(Read)));
}
