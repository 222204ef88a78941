// The executable's version resource through the system's own calls.
#include "../VersionInfo.h"

#include <windows.h>

namespace {

// The leading :: in these methods is needed, as each method hides the system function of its own
// name.
class TSystemVersionApi final : public TVersionApi {
public:
    uint32_t GetFileVersionInfoSizeA(const std::string& FileName) override
    {
        // The call demands this pointer but only sets the value to zero.
        DWORD Handle = 0;
        return ::GetFileVersionInfoSizeA(FileName.c_str(), &Handle);
    }
    bool GetFileVersionInfoA(const std::string& FileName, uint32_t Size, void* Data) override
    {
        return ::GetFileVersionInfoA(FileName.c_str(), 0, Size, Data) != 0;
    }
    // On success Value points into Data, so it lasts only as long as that buffer; on failure both
    // outputs stay untouched.
    bool VerQueryValueA(const void* Data, const std::string& SubBlock, const void** Value, uint32_t* Length) override
    {
        void* Found = nullptr;
        UINT Size = 0;
        if (!::VerQueryValueA(Data, SubBlock.c_str(), &Found, &Size))
            return false;
        *Value = Found;
        *Length = Size;
        return true;
    }
};

} // namespace

TVersionApi& SystemVersionApi()
{
    static TSystemVersionApi Api;
    return Api;
}
