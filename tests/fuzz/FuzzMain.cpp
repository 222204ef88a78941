// One libFuzzer entry; the build names the target it drives.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::KORVANE_FUZZ_TARGET(Data, Size);
    return 0;
}
