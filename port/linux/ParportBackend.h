#pragma once

#include "../PortBackend.h"

#include <string>

struct parport;
struct parport_list;

// A parallel port through the kernel's ppdev driver (libieee1284), claimed
// exclusively between Open and Close.
class TParportBackend final : public TPortBackend {
public:
    explicit TParportBackend(std::string Name);
    ~TParportBackend() override;

    std::string Describe() const override;
    bool Open() override;
    bool Close() override;

private:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;
    parport* Claimed() const;
    void Release();

    std::string Name;
    parport_list* Ports = nullptr;
    parport* Port = nullptr;
    bool IsOpen = false;
    bool IsClaimed = false;
};
