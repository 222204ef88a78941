#pragma once

#include <cstdint>
#include <stdexcept>

class TSpiFrames;
#include <string>
#include <utility>

inline constexpr uint16_t DataPort = 0x378;
inline constexpr uint16_t StatusPort = 0x379;
inline constexpr uint16_t ControlPort = 0x37A;

// The one place every port access goes through. A backend is the bench, a real
// parallel port, or the Windows port instructions; a session holds one.
//
// The data register is a latch only this program drives. With the data cached,
// reading it gives the value last written without an access, which halves the
// accesses of a pin operation's read-modify-write; the first read after
// switching still reaches the port. Read back (the default of a bare backend),
// every read reaches the port, for a port other software writes too. The
// status and control registers are always read from the port.
class TPortBackend {
public:
    virtual ~TPortBackend() = default;

    uint8_t In(uint16_t Port)
    {
        if (Port == DataPort && LatchKnown) [[likely]]
            return Latch;
        const uint8_t Value = Read(Port);
        if (Port == DataPort && DataCached) {
            Latch = Value;
            LatchKnown = true;
        }
        return Value;
    }
    void Out(uint16_t Port, uint8_t Value)
    {
        if (Port == DataPort) [[likely]] {
            Latch = Value;
            LatchKnown = DataCached;
        }
        Write(Port, Value);
    }

    void SetDataCached(bool On)
    {
        DataCached = On;
        ForgetData();
    }
    // The next data-register read reaches the port, whatever it held before.
    void ForgetData() { LatchKnown = false; }
    bool IsDataCached() const { return DataCached; }

    // What the port is, for the user: "the simulated bench", "/dev/parport0".
    virtual std::string Describe() const = 0;

    // Obtain and give back access for this process. True on success. A
    // backend that holds writes sends them all before it closes.
    virtual bool Open() = 0;
    virtual bool Close() = 0;

    // A backend over USB may hold the writes it is given and send them
    // together: the line changes and their order stay the parallel port's,
    // only their timing changes. It sends what it holds before it answers a
    // status read, and when flushed (the session does so before every wait
    // and pause and before messages are processed). Reading the data register
    // back makes no sense on it.
    virtual bool HoldsWrites() const { return false; }
    virtual void Flush() { }
    // Lets go of the bus for in-circuit use, where the target's own master
    // may take it next: chip enable high, then every line an input. A port
    // whose lines cannot float (a parallel port's latch, the bench) keeps
    // driving them.
    virtual void ReleaseLines() { }
    // An SPI engine of the backend's own for the flash programmer; none by
    // default, and the engine's bit-banged frames serve.
    virtual TSpiFrames* NativeSpi() { return nullptr; }
    // Why the last Open failed, as one sentence for the user; empty when the
    // backend has nothing to add.
    const std::string& OpenFailure() const { return Failure; }

protected:
    virtual uint8_t Read(uint16_t Port) = 0;
    virtual void Write(uint16_t Port, uint8_t Value) = 0;

    bool Refuse(std::string Why)
    {
        Failure = std::move(Why);
        return false;
    }

private:
    std::string Failure;
    uint8_t Latch = 0;
    bool LatchKnown = false;
    bool DataCached = false;
};

// Raised by a backend for a port operation it may not perform, instead of
// letting the processor fault take the process down.
class TPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* PrivilegedInstructionText = "Privileged instruction";
