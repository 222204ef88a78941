#include "AdapterRig.h"

#include "adapters/Ch341a.h"
#include "adapters/Mpsse.h"

const char* AdapterName(TAdapterKind Kind)
{
    switch (Kind) {
    case TAdapterKind::Ftdi:
        return "Ftdi";
    case TAdapterKind::Ch341a:
        return "Ch341a";
    case TAdapterKind::Gpio:
        return "Gpio";
    }
    return "";
}

TAdapterRig::TAdapterRig(TAdapterKind Kind, TAdapterFault Fault, TFtdiModelChip Chip, char Channel)
{
    switch (Kind) {
    case TAdapterKind::Ftdi: {
        auto Model = std::make_unique<TMpsseModel>(Sim, Fault, Chip, Channel);
        Mpsse = Model.get();
        Bench = &Model->Bench;
        Backend = std::make_unique<TMpsseBackend>(std::move(Model));
        break;
    }
    case TAdapterKind::Ch341a: {
        auto Model = std::make_unique<TCh341aModel>(Sim, Fault);
        Ch341a = Model.get();
        Bench = &Model->Bench;
        Backend = std::make_unique<TCh341aBackend>(std::move(Model));
        break;
    }
    case TAdapterKind::Gpio: {
        auto Model = std::make_unique<TGpioModel>(Sim, 54, Fault);
        Gpio = Model.get();
        Bench = &Model->Bench;
        Backend = std::make_unique<TGpioBackend>(std::move(Model), TGpioMap{});
        break;
    }
    }
}

uint64_t TAdapterRig::Transfers() const
{
    return Mpsse ? Mpsse->Transfers : Ch341a ? Ch341a->Transfers : 0;
}

uint64_t TAdapterRig::RoundTrips() const
{
    return Mpsse ? Mpsse->RoundTrips : Ch341a ? Ch341a->RoundTrips : 0;
}
