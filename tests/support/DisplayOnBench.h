#pragma once

#include "ChipEnableFrameSend.h"

#include "port/ParallelPortFunctions.h"
#include "sim/Bench.h"
#include "sim/BenchLog.h"
#include "sim/DisplayModel.h"

#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

// A display on the bench after a long reset pulse and the TFTs' 120 ms.
class TDisplayOnBench {
public:
    explicit TDisplayOnBench(TDisplayModel& Model)
        : Model(Model)
    {
        Model.AttachLog(&Log, Model.Title());
        Bench.Plug(&Model);
        PortOut(Bench, DataPort, 1u << PinChipEnable);
        Bench.Advance(20'000);
        SetPortBit(Bench, DataPort, PinReset);
        Bench.Advance(130'000'000);
    }
    void Commands(const TBytes& Bytes) { SendFrame(Bench, Bytes.data(), Bytes.size(), false); }
    void Data(const TBytes& Bytes) { SendFrame(Bench, Bytes.data(), Bytes.size(), true); }
    std::string Said() const
    {
        std::string Text;
        for (const TBenchLogEntry& Entry : Log.Entries())
            Text += Entry.Text + "\n";
        return Text;
    }

    TBench Bench;
    TBenchLog Log;
    TDisplayModel& Model;
};
