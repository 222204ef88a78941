#pragma once

#include "../PortBackend.h"

// The port registers through the processor's port instructions (x86 only,
// root or CAP_SYS_RAWIO), with the three registers moved to Base.
class TDirectIoBackend final : public TPortBackend {
public:
    explicit TDirectIoBackend(uint16_t Base);
    ~TDirectIoBackend() override;

    std::string Describe() const override;
    uint16_t BaseAddress() const { return Base; }
    bool Open() override;
    bool Close() override;

private:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;
    uint16_t Address(uint16_t Port) const;

    uint16_t Base;
    bool Granted = false;
};
