#include "SimulatedBench.h"

#include "OledController.h"
#include "TftController.h"

TSimulatedBench::TSimulatedBench()
{
    Flash.AttachLog(&Log, "Flash");
    Lcd.AttachLog(&Log, "LCD");
    Decoder.AttachLog(&Log, "Decoder");
    Vs1003.AttachLog(&Log, "VS1003");
    Vs1053.AttachLog(&Log, "VS1053b");
    ChooseDisplay(TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306));
}

void TSimulatedBench::ChooseDisplay(
    TDisplayController Controller, const TDisplayPanel& Panel, const std::optional<TDisplayMount>& Mount)
{
    if (DisplayModule && DisplayModule->Controller() == Controller && DisplayModule->Panel() == Panel
        && DisplayModule->Mount() == Mount.value_or(BareMount(Controller)))
        return;
    if (Plugged == TDevice::Display)
        Bench.Plug(nullptr);
    DisplayModule = NewDisplay(Controller, Panel, Mount);
    DisplayModule->PowerOn(Bench.NowNs());
    DisplayModule->AttachLog(&Log, DisplayControllerFacts(Controller).Title);
    if (Plugged == TDevice::Display)
        Plug(Plugged);
}

std::unique_ptr<TDisplayModel> TSimulatedBench::NewDisplay(
    TDisplayController Controller, const TDisplayPanel& Panel, const std::optional<TDisplayMount>& Mount)
{
    if (DisplayControllerFacts(Controller).Colour)
        return std::make_unique<TTftController>(Controller, Panel, Mount);
    return std::make_unique<TOledController>(Controller, Panel);
}

void TSimulatedBench::AttachSoundSink(TPcmSink* Sink)
{
    Decoder.AttachSink(Sink);
    Vs1003.AttachSink(Sink);
    Vs1053.AttachSink(Sink);
}

void TSimulatedBench::DetachSoundSink(TPcmSink* Sink)
{
    Decoder.DetachSink(Sink);
    Vs1003.DetachSink(Sink);
    Vs1053.DetachSink(Sink);
}

void TSimulatedBench::PowerCycle()
{
    const uint64_t Now = Bench.NowNs();
    Flash.PowerOn(Now);
    Lcd.PowerOn(Now);
    Decoder.PowerOn(Now);
    Vs1003.PowerOn(Now);
    Vs1053.PowerOn(Now);
    DisplayModule->PowerOn(Now);
    // The plugged device sees the lines as they stand, with no edge.
    Plug(Plugged);
}

void TSimulatedBench::PageShown(TDevice Device)
{
    PageDevice = Device;
    Plug(PinnedDevice.value_or(PageDevice));
}

void TSimulatedBench::Pin(std::optional<TDevice> Device)
{
    PinnedDevice = Device;
    Plug(PinnedDevice.value_or(PageDevice));
}

void TSimulatedBench::Plug(TDevice Device)
{
    Plugged = Device;
    Bench.Plug(ModelOf(Device));
}

TDeviceModel* TSimulatedBench::ModelOf(TDevice Device)
{
    switch (Device) {
    case TDevice::SpiFlash:
        return &Flash;
    case TDevice::Lcd:
        return &Lcd;
    case TDevice::Decoder:
        return &Decoder;
    case TDevice::Display:
        return DisplayModule.get();
    case TDevice::Vs1003:
        return &Vs1003;
    case TDevice::Vs1053:
        return &Vs1053;
    case TDevice::None:
        break;
    }
    return nullptr;
}

uint8_t TSimulatedBench::LinesUsedBy(TDevice Device)
{
    const uint8_t Bus = 1u << Line::SCL | 1u << Line::SI | 1u << Line::CE;
    return Device == TDevice::SpiFlash ? Bus : uint8_t(Bus | 1u << Line::DC | 1u << Line::RES);
}
