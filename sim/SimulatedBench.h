#pragma once

#include "Bench.h"
#include "Pcd8544.h"
#include "SpiFlash.h"

#include <optional>

// The bench with the device models that can hang on it. One model is plugged
// at a time: by default the one that matches the page shown, unless a choice
// is pinned. Models keep their state while unplugged.
class TSimulatedBench {
public:
    enum class TDevice { None, SpiFlash, Lcd };

    TSimulatedBench() = default;
    TSimulatedBench(const TSimulatedBench&) = delete;
    TSimulatedBench& operator=(const TSimulatedBench&) = delete;

    void PageShown(TDevice PageDevice);
    void Pin(std::optional<TDevice> Device);
    TDevice PluggedDevice() const { return Plugged; }

    TBench Bench;
    TSpiFlash Flash;
    TPcd8544 Lcd;

private:
    void Plug(TDevice Device);
    TDeviceModel* ModelOf(TDevice Device);

    TDevice PageDevice = TDevice::None;
    std::optional<TDevice> Pinned;
    TDevice Plugged = TDevice::None;
};
