#pragma once

#include "Bench.h"
#include "Pcd8544.h"
#include "SpiFlash.h"

// The bench with the device models that can hang on it. One model is plugged
// at a time, the one that matches the page shown. Models keep their state
// while unplugged.
class TSimulatedBench {
public:
    enum class TDevice { None, SpiFlash, Lcd };

    TSimulatedBench() = default;
    TSimulatedBench(const TSimulatedBench&) = delete;
    TSimulatedBench& operator=(const TSimulatedBench&) = delete;

    void PageShown(TDevice PageDevice);
    TDevice PluggedDevice() const { return Plugged; }

    TBench Bench;
    TSpiFlash Flash;
    TPcd8544 Lcd;

private:
    TDeviceModel* ModelOf(TDevice Device);

    TDevice Plugged = TDevice::None;
};
