#include "DisplayCommandNames.h"

#include <algorithm>
#include <iterator>

namespace {
const struct {
    uint8_t Command;
    const char* Name;
} Names[] = {{0x00, "NOP"}, {0x01, "SWRESET"}, {0x04, "RDDID"}, {0x09, "RDDST"}, {0x0A, "RDDPM"}, {0x0B, "RDDMADCTL"},
    {0x0C, "RDDCOLMOD"}, {0x0D, "RDDIM"}, {0x0E, "RDDSM"}, {0x0F, "RDDSDR"}, {0x10, "SLPIN"}, {0x11, "SLPOUT"},
    {0x12, "PTLON"}, {0x13, "NORON"}, {0x20, "INVOFF"}, {0x21, "INVON"}, {0x26, "GAMSET"}, {0x28, "DISPOFF"},
    {0x29, "DISPON"}, {0x2A, "CASET"}, {0x2B, "RASET"}, {0x2C, "RAMWR"}, {0x2E, "RAMRD"}, {0x30, "PTLAR"},
    {0x33, "VSCRDEF"}, {0x34, "TEOFF"}, {0x35, "TEON"}, {0x36, "MADCTL"}, {0x37, "VSCSAD"}, {0x38, "IDMOFF"},
    {0x39, "IDMON"}, {0x3A, "COLMOD"}, {0x3C, "RAMWRC"}, {0x3E, "RAMRDC"}};
} // namespace

const char* TftCommandName(uint8_t Command)
{
    const auto Found = std::find_if(
        std::begin(Names), std::end(Names), [Command](const auto& Known) { return Known.Command == Command; });
    return Found == std::end(Names) ? nullptr : Found->Name;
}
