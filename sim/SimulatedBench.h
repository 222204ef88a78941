#pragma once

#include "Bench.h"
#include "Pcd8544.h"
#include "SpiFlash.h"
#include "Vs1001.h"

// The bench with the device models that can hang on it. One model is plugged
// at a time, the one that matches the page shown. Models keep their state
// while unplugged.
class TSimulatedBench {
public:
    enum class TDevice { None, SpiFlash, Lcd, Decoder };

    TSimulatedBench() = default;
    TSimulatedBench(const TSimulatedBench&) = delete;
    TSimulatedBench& operator=(const TSimulatedBench&) = delete;

    void PageShown(TDevice PageDevice);
    TDevice PluggedDevice() const { return Plugged; }

    TBench Bench;
    TSpiFlash Flash;
    TPcd8544 Lcd;
    TVs1001 Decoder;

private:
    TDeviceModel* ModelOf(TDevice Device);

    TDevice Plugged = TDevice::None;
};
