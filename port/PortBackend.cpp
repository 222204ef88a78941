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

} // namespace

TPortBackend* PortBackendDetail::Installed = &NoPortBackend;

void InstallPortBackend(TPortBackend* Backend)
{
    PortBackendDetail::Installed = Backend ? Backend : &NoPortBackend;
}
