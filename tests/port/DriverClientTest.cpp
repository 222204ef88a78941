/*
 * Runs the driver client against a simulated Windows API and checks return codes, open handles and
 * the requests that reach the device. The life cycle has a fixed order: service manager, install,
 * start, device. Permission changes then travel as control requests that read and write single
 * bytes of a map with one bit per port, where a clear bit grants access. The fixture holds the
 * simulated system beside the client, so a test can set up a failure first and inspect the effect
 * afterwards.
 */
#include "port/tokrin.h"
#include "support/SimWin32Api.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr uint32_t ReadCode = 0xF1002448;
constexpr uint32_t WriteCode = 0xF1002444;
constexpr uint32_t ApplyCode = 0xF1002480;

TEST(DriverClient, ControlCodesAreBuiltFromTypeFunctionMethodAndAccess)
{
    // The type goes to bit 16, access to bit 14, the function to bit 2 and the method to bit 0.
    // Here 0x911 shifted left by two is 0x2444, which gives 0xF1002444.
    EXPECT_EQ(MakeControlCode(0xF100, 0x911, 0, 0), WriteCode);
    EXPECT_EQ(MakeControlCode(0xF100, 0x912, 0, 0), ReadCode);
    EXPECT_EQ(MakeControlCode(0xF100, 0x920, 0, 0), ApplyCode);
    // The three codes above have zero method and access, so this case fills all four fields to
    // show that none lands in another's place.
    EXPECT_EQ(MakeControlCode(0x22, 0x1, 3, 1), (0x22u << 16) | (1u << 14) | (1u << 2) | 3u);
}

TEST(DriverClient, ErrorMessagesNameTheResultCodes)
{
    ASSERT_EQ(ErrorMessages.size(), 30u);
    EXPECT_EQ(ErrorMessages.front().Code, 0);
    EXPECT_STREQ(ErrorMessages.front().Msg, "Operation was successful");
    EXPECT_EQ(ErrorMessages[20].Code, 1073);
    EXPECT_STREQ(ErrorMessages[20].Msg, "Service already exists");
    EXPECT_STREQ(ErrorMessages[26].Msg, "Buffer too small");
    EXPECT_STREQ(ErrorMessages[27].Msg, "No device handle");
    // Codes are not unique: entries 26 and 27 share 9997 and differ only in their text, so a
    // search by code alone cannot tell them apart.
    EXPECT_EQ(ErrorMessages[26].Code, 9997);
    EXPECT_EQ(ErrorMessages[27].Code, 9997);
    EXPECT_EQ(ErrorMessages.back().Code, 9999);
    EXPECT_STREQ(ErrorMessages.back().Msg, "An unexpected error occured");
}

class Driver : public ::testing::Test {
protected:
    // A driver whose device is open, as after a successful start-up.
    void OpenAll()
    {
        // Each step needs the one before it. A failed assertion here leaves this helper but not
        // the calling test, which then carries on.
        ASSERT_EQ(Client.OpenServiceManager(), 0);
        ASSERT_EQ(Client.InstallDriver(), 0);
        ASSERT_EQ(Client.StartDriver(), 0);
        ASSERT_EQ(Client.OpenDevice(), 0);
        // Forgets earlier traffic so that a test can index and count requests from zero.
        System.Requests.clear();
    }
    size_t Count(uint32_t Code) const
    {
        size_t N = 0;
        for (const auto& Request : System.Requests)
            N += Request.ControlCode == Code;
        return N;
    }

    TSimWin32Api System;
    // Declared after System because it is built on it; members are destroyed in reverse, so the
    // client goes first.
    TTOKRIN_Driver Client{System};
};

TEST_F(Driver, StartsWithNoHandlesAndTheProgramFolder)
{
    EXPECT_EQ(Client.ProgramFolder, "C:\\Korvane\\");
    EXPECT_EQ(Client.DriverName, "tokrin");
    EXPECT_EQ(Client.ServiceManager, 0u);
    EXPECT_EQ(Client.DeviceHandle, InvalidHandleValue);
    EXPECT_TRUE(Client.DriverPath.empty());
}

TEST_F(Driver, InstallBuildsTheDriverPathAndCreatesADemandStartKernelService)
{
    ASSERT_EQ(Client.OpenServiceManager(), 0);
    EXPECT_EQ(Client.InstallDriver(), 0);
    EXPECT_EQ(Client.DriverPath, "C:\\Korvane\\tokrin.sys");
    ASSERT_TRUE(System.Services.count("tokrin"));
    EXPECT_EQ(System.Services["tokrin"].BinaryPath, "C:\\Korvane\\tokrin.sys");
    EXPECT_EQ(System.OpenHandleCount(), 1u) << "only the service manager stays open";
}

TEST_F(Driver, InstallOverAnExistingServiceFailsAndLeavesItAlone)
{
    System.Services["tokrin"] = {"D:\\old\\tokrin.sys", true, false};
    ASSERT_EQ(Client.OpenServiceManager(), 0);
    // 1073 is the Windows code for a service that already exists. The old path and running state
    // must survive the refused installation.
    EXPECT_EQ(Client.InstallDriver(), 1073);
    EXPECT_EQ(System.Services["tokrin"].BinaryPath, "D:\\old\\tokrin.sys");
    EXPECT_TRUE(System.Services["tokrin"].Running);
}

TEST_F(Driver, WithoutAdministratorRightsTheServiceManagerDoesNotOpen)
{
    System.Administrator = false;
    EXPECT_EQ(Client.OpenServiceManager(), 9998);
    EXPECT_EQ(Client.ServiceManager, 0u);
}

TEST_F(Driver, StartFailsWithFileNotFoundWhenTheDriverFileIsMissing)
{
    System.Files.clear();
    ASSERT_EQ(Client.OpenServiceManager(), 0);
    // Installing merely registers the path, so a missing file goes unnoticed until the start.
    EXPECT_EQ(Client.InstallDriver(), 0);
    EXPECT_EQ(Client.StartDriver(), int32_t(ErrorFileNotFound));
    EXPECT_EQ(Client.OpenDevice(), int32_t(ErrorFileNotFound));
    EXPECT_EQ(Client.DeviceHandle, InvalidHandleValue);
}

TEST_F(Driver, ServiceOperationsWithoutTheServiceOrManagerReturnTheSystemCode)
{
    EXPECT_EQ(Client.StartDriver(), int32_t(ErrorInvalidHandle)) << "service manager never opened";
    ASSERT_EQ(Client.OpenServiceManager(), 0);
    EXPECT_EQ(Client.StopDriver(), int32_t(ErrorServiceDoesNotExist));
    EXPECT_EQ(Client.RemoveDriver(), int32_t(ErrorServiceDoesNotExist));
    ASSERT_EQ(Client.InstallDriver(), 0);
    EXPECT_EQ(Client.StopDriver(), int32_t(ErrorServiceNotActive));
    EXPECT_EQ(System.OpenHandleCount(), 1u) << "a failed action still closes the service handle";
}

TEST_F(Driver, DeviceRequestsWithoutTheDeviceReturn9997AndSendNothing)
{
    // A nonzero start value shows that a refused request clears the result, whereas the refused
    // byte request below leaves the caller's byte as it was.
    uint32_t Value = 1234;
    EXPECT_EQ(Client.DeviceRequest(Value, FunctionApplyPermissionMap), 9997);
    EXPECT_EQ(Value, 0u);
    uint8_t Byte = 0x5A;
    EXPECT_EQ(Client.DeviceByteRequest(3, Byte, FunctionReadPermissionByte), 9997);
    EXPECT_EQ(Byte, 0x5A);
    EXPECT_EQ(Client.ApplyPermissionMap(), 9997);
    EXPECT_EQ(Client.SetPortRangePermission(888, 890, true), 9997);

    // Repeats the check after a real open and close, since a stale handle would let the request
    // through.
    OpenAll();
    ASSERT_EQ(Client.CloseDevice(), 0);
    EXPECT_EQ(Client.WritePermissionByte(1, 0), 9997);
    EXPECT_TRUE(System.Requests.empty());
}

TEST_F(Driver, ByteRequestsCarryIndexAndValueAndReturnTheMapByte)
{
    OpenAll();
    System.PermissionMap[0x1234] = 0x3C;
    uint8_t Byte = 0xA7;
    EXPECT_EQ(Client.ReadPermissionByte(0x1234, Byte), 0);
    EXPECT_EQ(Byte, 0x3C);
    ASSERT_EQ(System.Requests.size(), 1u);
    EXPECT_EQ(System.Requests[0].ControlCode, ReadCode);
    EXPECT_EQ(System.Requests[0].Index, 0x1234u);
    EXPECT_EQ(System.Requests[0].Value, 0xA7u) << "the value sent is the caller's byte";

    EXPECT_EQ(Client.WritePermissionByte(5, 0x81), 0);
    EXPECT_EQ(System.PermissionMap[5], 0x81);
    EXPECT_EQ(System.Requests[1].ControlCode, WriteCode);
}

TEST_F(Driver, OpenDeviceAgainClosesTheFirstHandle)
{
    OpenAll();
    // An equal count before and after shows that the second open does not leak the first handle.
    const size_t Handles = System.OpenHandleCount();
    EXPECT_EQ(Client.OpenDevice(), 0);
    EXPECT_EQ(System.OpenHandleCount(), Handles);
}

struct TRangeCase {
    const char* Name;
    uint16_t First, Last;
    bool Grant;
    size_t Reads, Writes;
    std::vector<std::pair<uint16_t, uint8_t>> MapAfter; // byte index, value
};

TEST_F(Driver, PortRangePermissionReadsEachByteOnceBeforeAndWritesItOnceAfter)
{
    // A port's byte is its number divided by 8 and its bit is the remainder. Ports 888 to 890 are
    // bits 0 to 2 of byte 111, so granting turns 0xFF into 0xF8. Ports 7 and 8 straddle bytes 0
    // and 1. A reversed range succeeds without sending a request, and revoking on a full map still
    // costs one read and one write.
    const TRangeCase Cases[] = {
        {"the parallel port", 888, 890, true, 1, 1, {{111, 0xF8}}},
        {"revoking it", 888, 890, false, 1, 1, {{111, 0xFF}}},
        {"across a byte boundary", 7, 8, true, 2, 2, {{0, 0x7F}, {1, 0xFE}}},
        {"one port", 0, 0, true, 1, 1, {{0, 0xFE}}},
        {"a reversed range", 890, 888, true, 0, 0, {{111, 0xFF}}},
        {"every port", 0, 65535, true, 8192, 8192, {{0, 0x00}, {8191, 0x00}}},
    };
    for (const TRangeCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        System.PermissionMap.fill(0xFF);
        OpenAll();
        EXPECT_EQ(Client.SetPortRangePermission(Case.First, Case.Last, Case.Grant), 0);
        EXPECT_EQ(Count(ReadCode), Case.Reads);
        EXPECT_EQ(Count(WriteCode), Case.Writes);
        for (const auto& [Index, Value] : Case.MapAfter)
            EXPECT_EQ(System.PermissionMap[Index], Value) << "byte " << Index;
        // The simulated system outlives the case, so the service must be removed or the next
        // installation would fail with 1073.
        Client.CloseDevice();
        Client.StopDriver();
        Client.RemoveDriver();
        Client.CloseServiceManager();
    }
}

TEST_F(Driver, ARangeReadCarriesTheByteInHand)
{
    OpenAll();
    System.PermissionMap[0] = 0x0F;
    // The requests run read 0, write 0, read 1, write 1. Port 7 is bit 7 of byte 0, already clear
    // in 0x0F, so that byte stays 0x0F and is what the second read carries.
    ASSERT_EQ(Client.SetPortRangePermission(7, 8, true), 0);
    ASSERT_EQ(System.Requests.size(), 4u);
    EXPECT_EQ(System.Requests[0].Value, 0xFFu) << "first byte of a range";
    EXPECT_EQ(System.Requests[2].Value, 0x0Fu) << "the previous byte's final value";
}

} // namespace
