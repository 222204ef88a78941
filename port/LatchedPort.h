#pragma once

#include "ParallelPortFunctions.h"
#include "PortBackend.h"

// The port as a session drives it. The data register is a latch that only
// this program writes, so a pin operation's read-modify-write can take the
// value last written instead of reading the port first: that halves the
// accesses of a bit. Cached, data-register reads are answered so (the first
// one after opening, or after switching to cached, still reaches the port);
// read back, every read reaches the port, for a port other software writes
// too. The status and control registers are always read from the port.
class TLatchedPort final : public TPortBackend {
public:
    explicit TLatchedPort(TPortBackend& Port)
        : Port(Port)
    {
    }

    void SetCached(bool On)
    {
        Cached = On;
        Known = false;
    }
    bool IsCached() const { return Cached; }

    uint8_t In(uint16_t Address) override
    {
        if (Address != DataPort || !Cached) [[unlikely]]
            return Port.In(Address);
        if (!Known) [[unlikely]] {
            Latch = Port.In(DataPort);
            Known = true;
        }
        return Latch;
    }
    void Out(uint16_t Address, uint8_t Value) override
    {
        if (Address == DataPort) [[likely]] {
            Latch = Value;
            Known = true;
        }
        Port.Out(Address, Value);
    }
    bool Open() override
    {
        Known = false;
        return Port.Open() || Refuse(Port.OpenFailure());
    }
    bool Close() override
    {
        Known = false;
        return Port.Close();
    }

private:
    TPortBackend& Port;
    uint8_t Latch = 0;
    bool Known = false;
    bool Cached = true;
};
