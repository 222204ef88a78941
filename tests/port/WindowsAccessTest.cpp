#include "ExpectPrivilegedInstruction.h"
#include "port/ParallelPortFunctions.h"
#include "port/WindowsPortBackend.h"
#include "sim/SimWin32Api.h"

#include <gtest/gtest.h>

namespace {

// OpenPortAccess / ClosePortAccess the Windows way, on a simulated Windows.
class WindowsAccess : public ::testing::Test {
protected:
    void SetUp() override { InstallPortBackend(&Backend); }
    void TearDown() override { InstallPortBackend(nullptr); }

    TSimWin32Api System;
    TTOKRIN_Driver Driver{System};
    TWindowsPortBackend Backend{System, Driver};
};

TEST_F(WindowsAccess, NtStartUpGrantsTheThreeRegistersAndShutdownUndoesEverything)
{
    ASSERT_TRUE(OpenPortAccess());
    EXPECT_EQ(System.VersionRecordSizeSeen, 148u);
    EXPECT_TRUE(System.Services.at("tokrin").Running);
    EXPECT_TRUE(System.PortAllowed(DataPort));
    EXPECT_TRUE(System.PortAllowed(StatusPort));
    EXPECT_TRUE(System.PortAllowed(ControlPort));
    EXPECT_FALSE(System.PortAllowed(0x377));
    EXPECT_FALSE(System.PortAllowed(0x37B));

    SetPortBit(DataPort, PinChipEnable);
    EXPECT_EQ(PortIn(DataPort), 0x08);

    EXPECT_TRUE(ClosePortAccess());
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
        InstallPortBackend(&FreshBackend);
        Case.Arrange(Fresh);

        EXPECT_FALSE(OpenPortAccess());
        EXPECT_EQ(Fresh.Services.count("tokrin") == 1, Case.ServiceLeftAfterOpen);
        EXPECT_TRUE(Fresh.Requests.empty()) << "no permission request after a failed step";
        EXPECT_THROW(PortIn(DataPort), TPortError);

        EXPECT_FALSE(ClosePortAccess()) << "some clean-up step has nothing to undo";
        EXPECT_TRUE(Fresh.Services.empty());
        EXPECT_EQ(Fresh.OpenHandleCount(), 0u);
    }
}

TEST_F(WindowsAccess, AServiceLeftFromAnEarlierRunFailsStartUpOnceThenTheNextStartSucceeds)
{
    System.Services["tokrin"] = {"C:\\Korvane\\tokrin.sys", true, false};
    EXPECT_FALSE(OpenPortAccess());
    ClosePortAccess();
    EXPECT_TRUE(OpenPortAccess());
    EXPECT_NO_THROW(PortOut(DataPort, 0x04));
    EXPECT_TRUE(ClosePortAccess());
}

TEST_F(WindowsAccess, FailingAtStartLeavesAnInstalledServiceWhoseStopFailsOnCleanUp)
{
    System.Files.clear();
    EXPECT_FALSE(OpenPortAccess());
    ASSERT_TRUE(System.Services.count("tokrin"));
    EXPECT_FALSE(System.Services.at("tokrin").Running);
    EXPECT_EQ(Driver.StopDriver(), int32_t(ErrorServiceNotActive));
    EXPECT_FALSE(ClosePortAccess());
    EXPECT_TRUE(System.Services.empty());
}

TEST_F(WindowsAccess, PortOperationsWithoutTheGrantRaisePrivilegedInstruction)
{
    System.Administrator = false;
    ASSERT_FALSE(OpenPortAccess());
    ExpectPrivilegedInstruction([] { PortIn(DataPort); });
    ExpectPrivilegedInstruction([] { PortOut(DataPort, 1); });
    ExpectPrivilegedInstruction([] { TogglePortBit(DataPort, 0); });
}

TEST_F(WindowsAccess, Windows95NeedsNoDriverAndHasNothingToGiveBack)
{
    System.PlatformId = VerPlatformWin95;
    EXPECT_TRUE(OpenPortAccess());
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_NO_THROW(PortOut(DataPort, 0x1F));
    EXPECT_EQ(PortIn(DataPort), 0x1F);
    EXPECT_FALSE(ClosePortAccess());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_NO_THROW(PortIn(DataPort)) << "ports stay usable on the 95 family";
}

TEST_F(WindowsAccess, AnUnknownPlatformGetsNoAccessAndNothingIsDone)
{
    System.PlatformId = 0;
    EXPECT_FALSE(OpenPortAccess());
    EXPECT_FALSE(ClosePortAccess());
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
    EXPECT_THROW(PortIn(DataPort), TPortError);
}

TEST_F(WindowsAccess, CleanUpRunsEveryStepAndAddsTheirCodes)
{
    // After start-up, take the device away behind the client's back: the two
    // permission steps fail, yet the service is still stopped and removed.
    ASSERT_TRUE(OpenPortAccess());
    System.CloseHandle(Driver.DeviceHandle);
    EXPECT_FALSE(ClosePortAccess());
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(Driver.ServiceManager, 0u);
    EXPECT_EQ(System.OpenHandleCount(), 0u);
}

} // namespace
