#include "ExpectPrivilegedInstruction.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/WindowsPortBackend.h"
#include "support/SimWin32Api.h"

#include <gtest/gtest.h>

namespace {

// OpenPortAccess / ClosePortAccess the Windows way, on a simulated Windows.
class WindowsAccess : public ::testing::Test {
protected:
    TSimWin32Api System;
    TTOKRIN_Driver Driver{System};
    TWindowsPortBackend Backend{System, Driver};
    TSystemMillisecondClock Clock;
    TSession Session{Backend, Clock};
};

TEST_F(WindowsAccess, NtStartUpGrantsTheThreeRegistersAndShutdownUndoesEverything)
{
    ASSERT_TRUE(OpenPortAccess(Session));
    EXPECT_EQ(System.VersionRecordSizeSeen, 148u);
    EXPECT_TRUE(System.Services.at("tokrin").Running);
    EXPECT_TRUE(System.PortAllowed(DataPort));
    EXPECT_TRUE(System.PortAllowed(StatusPort));
    EXPECT_TRUE(System.PortAllowed(ControlPort));
    EXPECT_FALSE(System.PortAllowed(0x377));
    EXPECT_FALSE(System.PortAllowed(0x37B));

    SetPortBit(Backend, DataPort, PinChipEnable);
    EXPECT_EQ(PortIn(Backend, DataPort), 0x08);

    EXPECT_TRUE(ClosePortAccess(Session));
    EXPECT_TRUE(System.Services.empty());
    EXPECT_FALSE(System.PortAllowed(DataPort));
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_EQ(Driver.ServiceManager, 0u);
    EXPECT_EQ(Driver.DeviceHandle, InvalidHandleValue);
}

struct TFailureCase {
    const char* Name;
    std::function<void(TSimWin32Api&)> Arrange;
    bool ServiceLeftAfterOpen;
};

TEST_F(WindowsAccess, StartUpStopsAtTheFirstFailingStepAndCleanUpRemovesWhatWasDone)
{
    const TFailureCase Cases[] = {
        {"no administrator rights", [](TSimWin32Api& S) { S.Administrator = false; }, false},
        {"driver file missing", [](TSimWin32Api& S) { S.Files.clear(); }, true},
        {"service left from an earlier run",
            [](TSimWin32Api& S) {
                S.Services["tokrin"] = {"C:\\Korvane\\tokrin.sys", true, false};
            },
            true},
    };
    for (const TFailureCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSimWin32Api Fresh;
        TTOKRIN_Driver FreshDriver{Fresh};
        TWindowsPortBackend FreshBackend{Fresh, FreshDriver};
        TSession FreshSession{FreshBackend, Clock};
        Case.Arrange(Fresh);

        EXPECT_FALSE(OpenPortAccess(FreshSession));
        EXPECT_EQ(Fresh.Services.count("tokrin") == 1, Case.ServiceLeftAfterOpen);
        EXPECT_TRUE(Fresh.Requests.empty()) << "no permission request after a failed step";
        EXPECT_THROW(PortIn(FreshBackend, DataPort), TPortError);

        EXPECT_FALSE(ClosePortAccess(FreshSession)) << "some clean-up step has nothing to undo";
        EXPECT_TRUE(Fresh.Services.empty());
        EXPECT_EQ(Fresh.OpenHandleCount(), 0u);
    }
}

TEST_F(WindowsAccess, AServiceLeftFromAnEarlierRunFailsStartUpOnceThenTheNextStartSucceeds)
{
    System.Services["tokrin"] = {"C:\\Korvane\\tokrin.sys", true, false};
    EXPECT_FALSE(OpenPortAccess(Session));
    ClosePortAccess(Session);
    EXPECT_TRUE(OpenPortAccess(Session));
    EXPECT_NO_THROW(PortOut(Backend, DataPort, 0x04));
    EXPECT_TRUE(ClosePortAccess(Session));
}

TEST_F(WindowsAccess, FailingAtStartLeavesAnInstalledServiceWhoseStopFailsOnCleanUp)
{
    System.Files.clear();
    EXPECT_FALSE(OpenPortAccess(Session));
    ASSERT_TRUE(System.Services.count("tokrin"));
    EXPECT_FALSE(System.Services.at("tokrin").Running);
    EXPECT_EQ(Driver.StopDriver(), int32_t(ErrorServiceNotActive));
    EXPECT_FALSE(ClosePortAccess(Session));
    EXPECT_TRUE(System.Services.empty());
}

TEST_F(WindowsAccess, PortOperationsWithoutTheGrantRaisePrivilegedInstruction)
{
    System.Administrator = false;
    ASSERT_FALSE(OpenPortAccess(Session));
    ExpectPrivilegedInstruction([this] { PortIn(Backend, DataPort); });
    ExpectPrivilegedInstruction([this] { PortOut(Backend, DataPort, 1); });
    ExpectPrivilegedInstruction([this] { TogglePortBit(Backend, DataPort, 0); });
}

TEST_F(WindowsAccess, Windows95NeedsNoDriverAndHasNothingToGiveBack)
{
    System.PlatformId = VerPlatformWin95;
    EXPECT_TRUE(OpenPortAccess(Session));
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_NO_THROW(PortOut(Backend, DataPort, 0x1F));
    EXPECT_EQ(PortIn(Backend, DataPort), 0x1F);
    EXPECT_FALSE(ClosePortAccess(Session));
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_NO_THROW(PortIn(Backend, DataPort)) << "ports stay usable on the 95 family";
}

TEST_F(WindowsAccess, AnUnknownPlatformGetsNoAccessAndNothingIsDone)
{
    System.PlatformId = 0;
    EXPECT_FALSE(OpenPortAccess(Session));
    EXPECT_FALSE(ClosePortAccess(Session));
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_THROW(PortIn(Backend, DataPort), TPortError);
}

TEST_F(WindowsAccess, CleanUpRunsEveryStepAndAddsTheirCodes)
{
    // After start-up, take the device away behind the client's back: the two
    // permission steps fail, yet the service is still stopped and removed.
    ASSERT_TRUE(OpenPortAccess(Session));
    System.CloseHandle(Driver.DeviceHandle);
    EXPECT_FALSE(ClosePortAccess(Session));
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(Driver.ServiceManager, 0u);
    EXPECT_EQ(System.OpenHandleCount(), 0u);
}

} // namespace
