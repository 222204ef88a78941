#pragma once

#include "PortBackend.h"
#include "Win32Api.h"
#include "tokrin.h"

// Port access the Windows way: nothing to obtain on the 95 family, the
// I/O-permission driver on the NT family. Port operations run only once access
// is held; without it they raise "Privileged instruction" as the processor
// would, but without taking the process down.
class TWindowsPortBackend final : public TPortBackend {
public:
    TWindowsPortBackend(TWin32Api& Api, TTOKRIN_Driver& Driver);

    std::string Describe() const override { return "LPT1 at 0x378"; }
    bool Open() override;
    bool Close() override;

private:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;
    uint32_t PlatformId();
    void RequireAccess() const;

    TWin32Api& Api;
    TTOKRIN_Driver& Driver;
    bool AccessHeld = false;
};
