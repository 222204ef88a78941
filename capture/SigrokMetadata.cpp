#include "SigrokMetadata.h"

#include <zip.h>

#include <charconv>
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

} // namespace

std::string AbsurdSessionClaim(const std::string& Path)
{
    int Error = 0;
    const std::unique_ptr<zip_t, TZipClose> Archive(zip_open(Path.c_str(), ZIP_RDONLY, &Error));
    if (!Archive)
        return {};
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_stat(Archive.get(), "metadata", 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE))
        return {};
    if (Stat.size > MostMetadataBytes)
        return "its metadata holds " + std::to_string(Stat.size) + " bytes; at most "
            + std::to_string(MostMetadataBytes) + " are read";
    const std::unique_ptr<zip_file_t, TZipFileClose> File(zip_fopen(Archive.get(), "metadata", 0));
    if (!File)
        return {};
    std::vector<char> Text(MostMetadataBytes + 1);
    const zip_int64_t Read = zip_fread(File.get(), Text.data(), Text.size());
    if (Read < 0)
        return {};
    if (size_t(Read) > MostMetadataBytes)
        return "its metadata holds more than " + std::to_string(MostMetadataBytes) + " bytes";
    return ClaimIn(std::string(Text.data(), size_t(Read)));
}
