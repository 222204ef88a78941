#pragma once

#include "sim/DeviceModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A logic analyser on the bench: decodes what crosses the wire so that tests
// can say which bytes went out, and drives SO and DREQ as a test wants.
class TBusProbe final : public TDeviceModel {
public:
    struct TByte {
        uint8_t MsbFirst;
        uint8_t LsbFirst;
        bool DC; // level of D/C at the eighth bit's rising clock edge
    };
    // One chip-enable frame: CE low to CE high (the last one may still be open).
    struct TFrame {
        std::vector<TByte> Bytes;
        unsigned TrailingBits = 0; // bits after the last whole byte
        bool Open = true;
    };

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    bool SerialOut(uint64_t TimeNs) override;
    bool DataRequest(uint64_t TimeNs) override;

    // What the probe drives; SO may follow a rule over what the probe has seen.
    bool SerialOutLevel = true;
    bool DataRequestLevel = true;
    std::function<bool(const TBusProbe&)> SerialOutRule;
    std::function<bool(const TBusProbe&)> DataRequestRule;

    // What it saw.
    std::vector<TFrame> Frames;
    std::vector<uint8_t> StreamBytes; // bytes marked by BSYNC outside chip-enable frames, MSB first
    std::vector<bool> DataBits; // SI at every rising clock edge
    unsigned RisingEdges = 0;
    unsigned FallingEdges = 0;
    std::vector<std::string> Changes; // every line change, as "SCL1", "CE0", ...

    // Frames as text: "CE0 D/C1 7E 11 CE1" style, one string per frame.
    std::vector<std::string> FrameTexts() const;
    // MSB-first bytes of all frames, D/C levels ignored.
    std::vector<uint8_t> FrameBytes() const;
    void Clear();

private:
    void RisingEdge(uint8_t Outputs);

    uint8_t Lines = 0;
    bool Known = false;
    uint16_t Shift = 0;
    unsigned BitCount = 0;
    uint16_t StreamShift = 0;
    int StreamBits = -1; // -1: not inside a BSYNC-marked byte
};
