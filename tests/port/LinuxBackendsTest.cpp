/*
 * Checks how the Linux port backends behave without access and how a port name selects one of
 * them. Pin operations on a backend that is not open must raise the shared error, whichever
 * backend it is. The factory returns either a backend or an error text, and the tests hold it to
 * exactly one of the two.
 */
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
    // The casts give both pointers one type, which the braced list needs, so the same four
    // operations run on each backend through the base class.
    for (TPortBackend* Backend : {static_cast<TPortBackend*>(&Direct), static_cast<TPortBackend*>(&Parport)}) {
        ExpectPrivilegedInstruction([Backend] { PortIn(*Backend, DataPort); });
        ExpectPrivilegedInstruction([Backend] { PortOut(*Backend, DataPort, 0); });
        ExpectPrivilegedInstruction([Backend] { SetPortBit(*Backend, DataPort, PinClock); });
        ExpectPrivilegedInstruction([Backend] { GetPortBit(*Backend, StatusPort, PinDataIn); });
    }
    // Closing a backend that was not opened reports failure.
    EXPECT_FALSE(Parport.Close());
    EXPECT_FALSE(Direct.Close());
}

TEST(LinuxBackends, PortNamesChooseTheBackend)
{
    // An I/O address needs a 0x or 0X prefix and one to four hexadecimal digits. It is described
    // in upper case, so 0X3bc comes back as 0x3BC, while 0x12345 and a bare 378 are refused.
    const struct {
        const char* Name;
        const char* Port; // as the backend describes it; nullptr for a name refused
    } Cases[] = {
        {"parport0", "/dev/parport0"},
        {"/dev/parport12", "/dev/parport12"},
        {"0x378", "I/O ports at 0x378 (direct I/O)"},
        {"0X3bc", "I/O ports at 0x3BC (direct I/O)"},
        {"0x278", "I/O ports at 0x278 (direct I/O)"},
        {"0xFFFF", "I/O ports at 0xFFFF (direct I/O)"},
        {"parport", nullptr},
        {"/dev/lp0", nullptr},
        {"0x", nullptr},
        {"0x12345", nullptr},
        {"378", nullptr},
        {"", nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Error;
        const auto Backend = CreateSystemPortBackend(Case.Name, Error);
        // Stops here on a mismatch, because the description below would otherwise be compared with
        // a null string.
        ASSERT_EQ(Backend != nullptr, Case.Port != nullptr);
        EXPECT_EQ(Error.empty(), Case.Port != nullptr);
        if (Backend) {
            EXPECT_EQ(Backend->Describe(), Case.Port);
        }
    }
    std::string Error;
    const auto Direct = CreateSystemPortBackend("0x278", Error);
    ASSERT_NE(dynamic_cast<TDirectIoBackend*>(Direct.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TDirectIoBackend&>(*Direct).BaseAddress(), 0x278) << "hexadecimal, not decimal";
    EXPECT_NE(dynamic_cast<TParportBackend*>(CreateSystemPortBackend("parport3", Error).get()), nullptr);
    EXPECT_FALSE(SystemHasDefaultPort());
}

} // namespace
