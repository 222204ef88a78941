#pragma once

#include "Ch341aModel.h"
#include "GpioModel.h"
#include "MpsseModel.h"

#include "port/PortBackend.h"
#include "sim/SimulatedBench.h"

#include <memory>
#include <string>

// An adapter's backend over a model of the adapter, the bench's chips on its
// pins: what a test runs in place of the plugged hardware.
enum class TAdapterKind { Ftdi, Ch341a, Gpio };
const char* AdapterName(TAdapterKind Kind);

class TAdapterRig {
public:
    // The FTDI model is an FT232H unless Chip says otherwise.
    explicit TAdapterRig(
        TAdapterKind Kind, TAdapterFault Fault = {}, TFtdiModelChip Chip = TFtdiModelChip::Ft232h, char Channel = 'A');
    TAdapterRig(const TAdapterRig&) = delete;
    TAdapterRig& operator=(const TAdapterRig&) = delete;

    TSimulatedBench Sim;
    std::unique_ptr<TPortBackend> Backend;
    // The clock the host's waits measure, on the bench's time.
    TMillisecondClock& Clock() { return Bench->Clock(); }
    uint64_t NowNs() const { return Bench->NowNs(); }
    // USB transfers and round trips as the model counted them (none on GPIO).
    uint64_t Transfers() const;
    uint64_t RoundTrips() const;

    TMpsseModel* Mpsse = nullptr;
    TCh341aModel* Ch341a = nullptr;
    TGpioModel* Gpio = nullptr;

private:
    TAdapterBench* Bench = nullptr;
};
