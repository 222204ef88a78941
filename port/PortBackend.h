#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The one place every port access goes through. A backend is the bench, a real
// parallel port, or the Windows port instructions; exactly one is installed.
class TPortBackend {
public:
    virtual ~TPortBackend() = default;

    virtual uint8_t In(uint16_t Port) = 0;
    virtual void Out(uint16_t Port, uint8_t Value) = 0;

    // Obtain and give back access for this process. True on success.
    virtual bool Open() = 0;
    virtual bool Close() = 0;
};

// Raised by a backend for a port operation it may not perform, instead of
// letting the processor fault take the process down.
class TPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* PrivilegedInstructionText = "Privileged instruction";

// The installed backend is borrowed: its owner keeps it alive while installed.
void InstallPortBackend(TPortBackend* Backend);

namespace PortBackendDetail {
// Never null: a backend that refuses every access stands in for none.
extern TPortBackend* Installed;
} // namespace PortBackendDetail

// Inline: every bit of every transfer comes through here.
inline TPortBackend& ActivePortBackend()
{
    return *PortBackendDetail::Installed;
}
