#include "SimulatedBench.h"

void TSimulatedBench::PageShown(TDevice Device)
{
    PageDevice = Device;
    if (!Pinned)
        Plug(Device);
}

void TSimulatedBench::Pin(std::optional<TDevice> Device)
{
    Pinned = Device;
    Plug(Pinned.value_or(PageDevice));
}

TDeviceModel* TSimulatedBench::ModelOf(TDevice Device)
{
    switch (Device) {
    case TDevice::SpiFlash:
        return &Flash;
    case TDevice::Lcd:
        return &Lcd;
    case TDevice::None:
        break;
    }
    return nullptr;
}

void TSimulatedBench::Plug(TDevice Device)
{
    Plugged = Device;
    Bench.Plug(ModelOf(Device));
}
