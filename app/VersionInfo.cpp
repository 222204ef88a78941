/*
 * Fills the About texts from a version block: fetch its size, load it, read its first translation,
 * then look up each string in that translation's table. A step that fails before the strings
 * leaves all the texts alone.
 */
#include "VersionInfo.h"

#include <cstdio>
#include <exception>

namespace {

// Text is written only on success, so a failed lookup cannot disturb it.
bool QueryText(TVersionApi& Api, const std::vector<char>& Data, const std::string& Path, std::string& Text)
{
    const void* Value = nullptr;
    uint32_t Length = 0;
    if (!Api.VerQueryValueA(Data.data(), Path, &Value, &Length) || !Value)
        return false;
    const auto* Chars = static_cast<const char*>(Value);
    std::string Found(Chars, Length);
    // Lengths count the terminating NUL where the system keeps one.
    while (!Found.empty() && Found.back() == '\0')
        Found.pop_back();
    Text = Found;
    return true;
}

} // namespace

void ReadAboutTexts(TVersionApi& Api, const std::string& ExecutablePath, TAboutTexts& Texts)
{
    try {
        const uint32_t Size = Api.GetFileVersionInfoSizeA(ExecutablePath);
        if (Size == 0)
            return;
        std::vector<char> Data(Size);
        if (!Api.GetFileVersionInfoA(ExecutablePath, Size, Data.data()))
            return;
        const void* Value = nullptr;
        uint32_t Length = 0;
        // Four bytes are needed for the two 16-bit numbers read below.
        if (!Api.VerQueryValueA(Data.data(), "\\VarFileInfo\\Translation", &Value, &Length) || !Value || Length < 4)
            return;
        const auto* Translation = static_cast<const uint8_t*>(Value);
        // Put together byte by byte, low byte first, so the result does not depend on the
        // machine's byte order or alignment. Bytes 09 04 B0 04 give 0x0409 and 0x04B0, hence the
        // key 040904B0.
        const uint32_t Language = Translation[0] | uint32_t(Translation[1]) << 8;
        const uint32_t CodePage = Translation[2] | uint32_t(Translation[3]) << 8;
        // Eight hex digits and the terminating NUL.
        char Key[9];
        std::snprintf(Key, sizeof Key, "%08X", static_cast<unsigned>(Language * 65536u + CodePage));
        const std::string Table = std::string("\\StringFileInfo\\") + Key;
        std::string Text;
        // Each string is looked up on its own, so a missing one does not hold back the rest.
        if (QueryText(Api, Data, Table + "\\ProductName", Text))
            Texts.ProductName = Text;
        if (QueryText(Api, Data, Table + "\\FileVersion", Text))
            Texts.Version = "Version " + Text;
        if (QueryText(Api, Data, Table + "\\LegalCopyRight", Text))
            Texts.Legal = Text;
        if (QueryText(Api, Data, Table + "\\CompanyName", Text))
            Texts.Company = Text;
    } catch (const std::exception&) {
        // A damaged block ends the filling; what was read so far stays.
    }
}
