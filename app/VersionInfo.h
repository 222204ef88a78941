#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The three operations the About dialog reads version information with. On
// Windows they are the system's, over the executable's version resource;
// elsewhere ours, over version data built into the program.
class TVersionApi {
public:
    virtual ~TVersionApi() = default;
    virtual uint32_t GetFileVersionInfoSizeA(const std::string& FileName) = 0;
    virtual bool GetFileVersionInfoA(const std::string& FileName, uint32_t Size, void* Data) = 0;
    // Points Value into Data at the value of SubBlock.
    virtual bool VerQueryValueA(const void* Data, const std::string& SubBlock, const void** Value, uint32_t* Length)
        = 0;
};

// The running platform's version information.
TVersionApi& SystemVersionApi();

// The About dialog's four texts, each left as it was where the information
// does not give it.
struct TAboutTexts {
    std::string ProductName;
    std::string Version;
    std::string Legal;
    std::string Company;
};
void ReadAboutTexts(TVersionApi& Api, const std::string& ExecutablePath, TAboutTexts& Texts);
