#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

// The one place every port access goes through. A backend is the bench, a real
// parallel port, or the Windows port instructions; a session holds one.
class TPortBackend {
public:
    virtual ~TPortBackend() = default;

    virtual uint8_t In(uint16_t Port) = 0;
    virtual void Out(uint16_t Port, uint8_t Value) = 0;

    // Obtain and give back access for this process. True on success.
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // Why the last Open failed, as one sentence for the user; empty when the
    // backend has nothing to add.
    const std::string& OpenFailure() const { return Failure; }

protected:
    bool Refuse(std::string Why)
    {
        Failure = std::move(Why);
        return false;
    }

private:
    std::string Failure;
};

// Raised by a backend for a port operation it may not perform, instead of
// letting the processor fault take the process down.
class TPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* PrivilegedInstructionText = "Privileged instruction";
