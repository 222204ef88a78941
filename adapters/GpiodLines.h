#pragma once

#include "Gpio.h"

#include <vector>

struct gpiod_chip;

// A GPIO chip's lines through libgpiod (its 1.6 API): the five outputs and two
// inputs requested when the port opens, released when it closes.
class TGpiodLines final : public TGpioLines {
public:
    explicit TGpiodLines(std::string Chip);
    ~TGpiodLines() override;

    std::string Open(const TGpioMap& Map, const std::array<int, 5>& Levels) override;
    void Close() override;
    void SetOutputs(const std::array<int, 5>& Levels) override;
    std::array<int, 2> GetInputs() override;
    std::string Describe() const override;

private:
    std::string Chip;
    gpiod_chip* Handle = nullptr;
    struct TBulks;
    std::unique_ptr<TBulks> Bulks;
};

// The GPIO chips there are: name, label and line count.
struct TGpioChipFound {
    std::string Name;
    std::string Label;
    unsigned Lines;
};
std::vector<TGpioChipFound> FindGpioChips();
