#pragma once

#include "sim/DeviceModel.h"

#include <functional>

// Hangs between the bench and a device: the device drives the inputs as
// usual, and a watcher sees every change of the outputs first.
class TModelTap final : public TDeviceModel {
public:
    using TWatcher = std::function<void(uint64_t TimeNs, uint8_t Before, uint8_t After)>;

    TModelTap(TDeviceModel& Device, TWatcher Watcher)
        : Device(Device)
        , Watcher(std::move(Watcher))
    {
    }
    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override
    {
        Watcher(TimeNs, Lines, Outputs);
        Lines = Outputs;
        Device.LinesChanged(TimeNs, Outputs);
    }
    void Connected(uint64_t TimeNs, uint8_t Outputs) override
    {
        Watcher(TimeNs, Lines, Outputs);
        Lines = Outputs;
        Device.Connected(TimeNs, Outputs);
    }
    bool SerialOut(uint64_t TimeNs) override { return Device.SerialOut(TimeNs); }
    bool DataRequest(uint64_t TimeNs) override { return Device.DataRequest(TimeNs); }
    void TimePassed(uint64_t TimeNs) override { Device.TimePassed(TimeNs); }
    uint64_t NextInputChangeNs(uint64_t TimeNs) override { return Device.NextInputChangeNs(TimeNs); }

private:
    TDeviceModel& Device;
    TWatcher Watcher;
    uint8_t Lines = 0xFF;
};
