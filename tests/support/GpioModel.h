#pragma once

#include "AdapterBench.h"

#include "adapters/Gpio.h"

// A GPIO chip with the bench's chips on its lines, as libgpiod's side sees it:
// the lines requested by offset, set and read at once. Each call takes the
// microsecond a GPIO character-device request takes the kernel.
class TGpioModel final : public TGpioLines {
public:
    explicit TGpioModel(TSimulatedBench& Sim, unsigned LineCount = 54, TAdapterFault Fault = {});

    std::string Open(const TGpioMap& Map, const std::array<int, 5>& Levels) override;
    void Close() override;
    void SetOutputs(const std::array<int, 5>& Levels) override;
    std::array<int, 2> GetInputs() override;
    std::string Describe() const override { return "the GPIO chip gpiochip0 (model)"; }

    TAdapterBench Bench;
    TGpioMap Requested;
    uint64_t Calls = 0;

private:
    unsigned LineCount;
    TAdapterFault Fault;
    bool IsOpen = false;
};
