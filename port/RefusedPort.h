#pragma once

#include "PortBackend.h"

// A port refused before it was opened, for a reason known at the start (an
// option it cannot serve): opening it fails with that reason, as a port that
// cannot be had does, and every access is refused.
class TRefusedPort final : public TPortBackend {
public:
    TRefusedPort(std::string Name, std::string Why)
        : Name(std::move(Name))
        , Why(std::move(Why))
    {
    }
    std::string Describe() const override { return Name; }
    bool Open() override { return Refuse(Why); }
    bool Close() override { return false; }

protected:
    uint8_t Read(uint16_t) override { throw TPortError(PrivilegedInstructionText); }
    void Write(uint16_t, uint8_t) override { throw TPortError(PrivilegedInstructionText); }

private:
    std::string Name;
    std::string Why;
};
