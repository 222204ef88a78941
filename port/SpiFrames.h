#pragma once

#include <cstddef>
#include <cstdint>

class TPortBackend;

// SPI frames as the flash programmer sends them: mode 0, most significant bit
// first, chip enable inverted from its resting level around the bytes sent and
// read. An adapter with an SPI engine of its own puts the same bytes on the
// wire as the bit-banged frames do, as whole transfers.
class TSpiFrames {
public:
    virtual ~TSpiFrames() = default;
    virtual void Begin() = 0;
    virtual void Send(const uint8_t* Bytes, size_t Count) = 0;
    virtual void Receive(uint8_t* Bytes, size_t Count) = 0;
    virtual void End() = 0;
};

// The frames bit-banged by the engine, one line change at a time.
class TBitBangSpiFrames final : public TSpiFrames {
public:
    explicit TBitBangSpiFrames(TPortBackend& Port)
        : Port(Port)
    {
    }
    void Begin() override;
    void Send(const uint8_t* Bytes, size_t Count) override;
    void Receive(uint8_t* Bytes, size_t Count) override;
    void End() override;

private:
    TPortBackend& Port;
};
