#include "PortBackend.h"

namespace {

// Stands in while nothing is installed: like a port that was never granted.
class TNoPortBackend final : public TPortBackend {
public:
    uint8_t In(uint16_t) override { throw TPortError(PrivilegedInstructionText); }
    void Out(uint16_t, uint8_t) override { throw TPortError(PrivilegedInstructionText); }
    bool Open() override { return false; }
    bool Close() override { return false; }
};

TNoPortBackend NoPortBackend;
TPortBackend* Installed = &NoPortBackend;

} // namespace

void InstallPortBackend(TPortBackend* Backend)
{
    Installed = Backend ? Backend : &NoPortBackend;
}

TPortBackend& ActivePortBackend()
{
    return *Installed;
}
