#pragma once

#include <cstddef>
#include <cstdint>

class TPortBackend;

// SPI frames as the flash programmer sends them: mode 0, most significant bit
// first, chip enable inverted from its resting level around the bytes sent and
// read. An adapter with an SPI engine of its own puts the same bytes on the
// wire as the bit-banged frames do, as whole transfers.
//
// An adapter's engine may queue frames and send them together: then a read
// can wait for Collect, and a pause between frames is the adapter's own, so
// a page program and its first status poll go out in one transfer.
class TSpiFrames {
public:
    virtual ~TSpiFrames() = default;
    virtual void Begin() = 0;
    virtual void Send(const uint8_t* Bytes, size_t Count) = 0;
    virtual void Receive(uint8_t* Bytes, size_t Count) = 0;
    virtual void End() = 0;

    // Whether frames wait in a queue until Collect (or a Receive) sends them.
    virtual bool QueuesFrames() const { return false; }
    // At least Us microseconds between the frames around it, on the wire;
    // frames sent as they come need none.
    virtual void Pause(uint32_t /*Us*/) { }
    // Bytes that arrive when Collect sends the queue.
    virtual void ReceiveLater(uint8_t* Bytes, size_t Count) { Receive(Bytes, Count); }
    virtual void Collect() { }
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
