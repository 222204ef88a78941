#pragma once

#include "Bench.h"
#include "DisplayModel.h"
#include "Pcd8544.h"
#include "SpiFlash.h"
#include "Vs1001.h"
#include "Vs10xx.h"

#include <memory>
#include <optional>

// The bench with the device models that can hang on it. One model is plugged
// at a time, the one that matches the page shown. Models keep their state
// while unplugged.
class TSimulatedBench {
public:
    enum class TDevice { None, SpiFlash, Lcd, Decoder, Display, Vs1003, Vs1053 };

    TSimulatedBench();
    TSimulatedBench(const TSimulatedBench&) = delete;
    TSimulatedBench& operator=(const TSimulatedBench&) = delete;

    void PageShown(TDevice PageDevice);
    // A pinned device stays plugged whatever page is shown; nullopt goes back
    // to following the page.
    void Pin(std::optional<TDevice> Device);
    TDevice PluggedDevice() const { return Plugged; }
    // Switches every device off and on again: each starts as at power-on.
    void PowerCycle();
    TDeviceModel* ModelOf(TDevice Device);
    // The lines a device cannot work without: the serial bus, and reset and
    // D/C where it has them.
    static uint8_t LinesUsedBy(TDevice Device);

    // The OLED or TFT on the display's place: a new controller or panel is a
    // new module, at power-on; the same one keeps its state.
    // Without a mount, the bare controller's glass.
    void ChooseDisplay(TDisplayController Controller, const TDisplayPanel& Panel,
        const std::optional<TDisplayMount>& Mount = std::nullopt);
    // A module of its own, at power-on, on no bench.
    static std::unique_ptr<TDisplayModel> NewDisplay(TDisplayController Controller, const TDisplayPanel& Panel,
        const std::optional<TDisplayMount>& Mount = std::nullopt);
    TDisplayModel& Display() { return *DisplayModule; }
    const TDisplayModel& Display() const { return *DisplayModule; }

    // While work on a thread of its own drives the bench (the Flash page's),
    // the window's own users of it (views, the heartbeat) keep off. Set and
    // read on the window's thread only.
    void Lend(bool Out) { LentOut = Out; }
    bool Lent() const { return LentOut; }

    TBench Bench;
    TSpiFlash Flash;
    TPcd8544 Lcd;
    TVs1001 Decoder;
    TVs10xx Vs1003{TVs10xxChip::Vs1003};
    TVs10xx Vs1053{TVs10xxChip::Vs1053};
    // The newer decoder of that chip; the device it is plugged as.
    TVs10xx& Vs10xxOf(TVs10xxChip Chip) { return Chip == TVs10xxChip::Vs1003 ? Vs1003 : Vs1053; }
    static TDevice DeviceOf(TVs10xxChip Chip)
    {
        return Chip == TVs10xxChip::Vs1003 ? TDevice::Vs1003 : TDevice::Vs1053;
    }
    static bool IsDecoder(TDevice Device)
    {
        return Device == TDevice::Decoder || Device == TDevice::Vs1003 || Device == TDevice::Vs1053;
    }
    // A sink that hears whichever decoder plays.
    void AttachSoundSink(TPcmSink* Sink);
    void DetachSoundSink(TPcmSink* Sink);
    // What the models would have rejected or lost on real chips.
    TBenchLog Log;

private:
    void Plug(TDevice Device);

    std::unique_ptr<TDisplayModel> DisplayModule;
    TDevice Plugged = TDevice::None;
    TDevice PageDevice = TDevice::None;
    std::optional<TDevice> PinnedDevice;
    bool LentOut = false;
};
