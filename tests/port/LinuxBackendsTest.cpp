#include "ExpectPrivilegedInstruction.h"
#include "port/ParallelPortFunctions.h"
#include "port/SystemPorts.h"
#include "port/linux/DirectIoBackend.h"
#include "port/linux/ParportBackend.h"

#include <gtest/gtest.h>

namespace {

// Without access a port instruction would be a segmentation fault; the
// backends refuse it with an error the window can show instead.
TEST(LinuxBackends, PortOperationsWithoutAccessRaiseInsteadOfFaulting)
{
    TDirectIoBackend Direct(0x378); // never opened: no ioperm grant
    TParportBackend Parport("parport99");
    EXPECT_FALSE(Parport.Open()) << "no such port";
    for (TPortBackend* Backend : {static_cast<TPortBackend*>(&Direct), static_cast<TPortBackend*>(&Parport)}) {
        ExpectPrivilegedInstruction([Backend] { PortIn(*Backend, DataPort); });
        ExpectPrivilegedInstruction([Backend] { PortOut(*Backend, DataPort, 0); });
        ExpectPrivilegedInstruction([Backend] { SetPortBit(*Backend, DataPort, PinClock); });
        ExpectPrivilegedInstruction([Backend] { GetPortBit(*Backend, StatusPort, PinDataIn); });
    }
    EXPECT_FALSE(Parport.Close());
    EXPECT_FALSE(Direct.Close());
}

TEST(LinuxBackends, PortNamesChooseTheBackend)
{
    const struct {
        const char* Name;
        bool Known;
    } Cases[] = {
        {"parport0", true},
        {"/dev/parport12", true},
        {"0x378", true},
        {"0X3bc", true},
        {"0xFFFF", true},
        {"parport", false},
        {"/dev/lp0", false},
        {"0x", false},
        {"0x12345", false},
        {"378", false},
        {"", false},
    };
    for (const auto& Case : Cases) {
        std::string Error;
        const auto Backend = CreateSystemPortBackend(Case.Name, Error);
        EXPECT_EQ(Backend != nullptr, Case.Known) << Case.Name;
        EXPECT_EQ(Error.empty(), Case.Known) << Case.Name;
    }
    EXPECT_FALSE(SystemHasDefaultPort());
}

} // namespace
