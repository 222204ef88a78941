#include "GpiodLines.h"

#include <gpiod.h>

#include <cerrno>
#include <cstring>

struct TGpiodLines::TBulks {
    gpiod_line_bulk Outputs;
    gpiod_line_bulk Inputs;
};

namespace {
const char* const Consumer = "korvane";
}

TGpiodLines::TGpiodLines(std::string Chip)
    : Chip(std::move(Chip))
{
}

TGpiodLines::~TGpiodLines()
{
    Close();
}

std::string TGpiodLines::Describe() const
{
    return "the GPIO chip " + Chip;
}

std::string TGpiodLines::Open(const TGpioMap& Map, const std::array<int, 5>& Levels)
{
    Close();
    Handle = gpiod_chip_open_by_name(Chip.c_str());
    if (!Handle) {
        const int Error = errno;
        if (Error == ENOENT)
            return "no GPIO chip named " + Chip;
        if (Error == EACCES)
            return Describe()
                + " may not be opened by this user (see the README: the udev rules and the plugdev group)";
        return Describe() + " cannot be opened: " + std::strerror(Error);
    }
    const auto Refuse = [this](const std::string& Why) {
        Close();
        return Why;
    };
    const auto Requested = [this](int Error, const char* Which) {
        return Error == EBUSY ? Describe() + "'s " + Which + " lines are in use by another program"
                              : Describe() + " refuses its " + Which + " lines: " + std::strerror(Error);
    };
    Bulks = std::make_unique<TBulks>();
    auto OutputOffsets = Map.Outputs();
    auto InputOffsets = Map.Inputs();
    const unsigned Count = gpiod_chip_num_lines(Handle);
    for (const unsigned Offset : {Map.Scl, Map.Si, Map.So, Map.Ce, Map.Res, Map.Dc, Map.Dreq})
        if (Offset >= Count)
            return Refuse(
                Describe() + " has no line " + std::to_string(Offset) + " (it has " + std::to_string(Count) + ")");
    if (gpiod_chip_get_lines(Handle, OutputOffsets.data(), 5, &Bulks->Outputs) != 0
        || gpiod_chip_get_lines(Handle, InputOffsets.data(), 2, &Bulks->Inputs) != 0)
        return Refuse(Describe() + " cannot give its lines: " + std::strerror(errno));
    if (gpiod_line_request_bulk_output(&Bulks->Outputs, Consumer, Levels.data()) != 0)
        return Refuse(Requested(errno, "output"));
    if (gpiod_line_request_bulk_input(&Bulks->Inputs, Consumer) != 0)
        return Refuse(Requested(errno, "input"));
    return {};
}

void TGpiodLines::Close()
{
    if (Handle) {
        // Closing the chip releases every line requested from it.
        gpiod_chip_close(Handle);
        Handle = nullptr;
    }
    Bulks.reset();
}

void TGpiodLines::SetOutputs(const std::array<int, 5>& Levels)
{
    if (!Handle || gpiod_line_set_value_bulk(&Bulks->Outputs, const_cast<int*>(Levels.data())) != 0)
        throw TPortError(Describe() + " failed to set its lines: " + std::strerror(errno));
}

std::array<int, 2> TGpiodLines::GetInputs()
{
    std::array<int, 2> Levels{};
    if (!Handle || gpiod_line_get_value_bulk(&Bulks->Inputs, Levels.data()) != 0)
        throw TPortError(Describe() + " failed to read its lines: " + std::strerror(errno));
    return Levels;
}

std::vector<TGpioChipFound> FindGpioChips()
{
    std::vector<TGpioChipFound> Found;
    gpiod_chip_iter* Chips = gpiod_chip_iter_new();
    if (!Chips)
        return Found;
    gpiod_chip* Chip = nullptr;
    gpiod_foreach_chip(Chips, Chip)
    {
        Found.push_back({gpiod_chip_name(Chip), gpiod_chip_label(Chip), gpiod_chip_num_lines(Chip)});
    }
    gpiod_chip_iter_free(Chips);
    return Found;
}
