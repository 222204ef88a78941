// libFuzzer target for the command-set reader: any bytes are either rejected
// whole or read into a set that writes back to a file the reader takes again.
#include "spi/CommandSetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TCommandList Commands;
    if (!ParseCommandSet(std::string(reinterpret_cast<const char*>(Data), Size), Commands))
        return 0;
    const std::string Written = SerializeCommandSet(Commands);
    TCommandList Again;
    if (!ParseCommandSet(Written, Again) || SerializeCommandSet(Again) != Written)
        std::abort();
    return 0;
}
