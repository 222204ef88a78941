// Version information where the platform keeps none in the executable: the
// same operations over data built into the program from the project's version.
#include "VersionData.h"
#include "VersionInfo.h"

#include <cstring>
#include <map>

namespace {

// The block "read" from the executable: entries as path, NUL, value, NUL.
std::string BuiltInBlock()
{
    const std::string Table = "\\StringFileInfo\\040904E4\\";
    const std::map<std::string, std::string> Entries = {
        {"\\VarFileInfo\\Translation", std::string("\x09\x04\xE4\x04", 4)},
        {Table + "ProductName", KorvaneProductName},
        {Table + "FileVersion", KorvaneFileVersion},
        {Table + "ProductVersion", KorvaneFileVersion},
        {Table + "LegalCopyRight", KorvaneLegalCopyright},
        {Table + "CompanyName", KorvaneCompanyName},
    };
    std::string Block;
    for (const auto& [Path, Value] : Entries) {
        Block += Path;
        Block += '\0';
        Block += Value;
        Block += '\0';
    }
    return Block;
}

class TBuiltInVersionApi final : public TVersionApi {
public:
    uint32_t GetFileVersionInfoSizeA(const std::string&) override { return static_cast<uint32_t>(Block.size()); }
    bool GetFileVersionInfoA(const std::string&, uint32_t Size, void* Data) override
    {
        if (Size < Block.size())
            return false;
        std::memcpy(Data, Block.data(), Block.size());
        return true;
    }
    bool VerQueryValueA(const void* Data, const std::string& SubBlock, const void** Value, uint32_t* Length) override
    {
        const char* At = static_cast<const char*>(Data);
        const char* End = At + Block.size();
        while (At < End) {
            const std::string Path(At);
            const char* ValueAt = At + Path.size() + 1;
            // Translation holds binary words, so its length is fixed.
            const size_t ValueLength = Path == "\\VarFileInfo\\Translation" ? 4 : std::strlen(ValueAt);
            if (Path == SubBlock) {
                *Value = ValueAt;
                *Length = static_cast<uint32_t>(ValueLength);
                return true;
            }
            At = ValueAt + ValueLength + 1;
        }
        return false;
    }

private:
    const std::string Block = BuiltInBlock();
};

} // namespace

TVersionApi& SystemVersionApi()
{
    static TBuiltInVersionApi Api;
    return Api;
}
