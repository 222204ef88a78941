#include "tokrin.h"

#include <cstring>

const std::array<TErrorMsg, 30> ErrorMessages = {{
    {0, "Operation was successful"},
    {1, "Invalid Function"},
    {5, "Access denied"},
    {1059, "Circular dependency"},
    {1065, "Database doesn't exist"},
    {1051, "Dependent services running"},
    {52, "Display name already exists"},
    {6, "Invalid handle"},
    {123, "Invalid service name"},
    {87, "Invalid Parameter"},
    {1057, "User account doesn't exist"},
    {1052, "Invalid service control code"},
    {3, "Path not found"},
    {1056, "Service already running"},
    {1061, "Service can't accept control"},
    {1055, "The database is locked"},
    {1075, "Depends on nonexistant service"},
    {1068, "Depends on service that failed"},
    {1058, "Service has been disabled"},
    {1060, "Service doesn't exist"},
    {1073, "Service already exists"},
    {1069, "Service couldn't be logged on"},
    {1072, "Service marked for deletion"},
    {1054, "Couldn't create thread"},
    {1062, "Service hasn't been started"},
    {1053, "Service timed out"},
    {9997, "Buffer too small"},
    {9997, "No device handle"},
    {9998, "Can't connect to Service Control Manager"},
    {9999, "An unexpected error occured"},
}};

uint32_t MakeControlCode(uint32_t DeviceType, uint32_t Function, uint32_t Method, uint32_t Access)
{
    return (DeviceType << 16) | (Access << 14) | (Function << 2) | Method;
}

namespace {

constexpr const char* DefaultDriverName = "tokrin";
constexpr const char* DeviceFileName = "\\\\.\\tokrin";

// Request buffers: three little-endian 32-bit words each way.
using TRequestBuffer = std::array<uint8_t, 12>;

void PutWord(TRequestBuffer& Buffer, int Word, uint32_t Value)
{
    for (int Byte = 0; Byte < 4; ++Byte)
        Buffer[Word * 4 + Byte] = static_cast<uint8_t>(Value >> (8 * Byte));
}

uint32_t GetWord(const TRequestBuffer& Buffer, int Word)
{
    uint32_t Value = 0;
    for (int Byte = 3; Byte >= 0; --Byte)
        Value = (Value << 8) | Buffer[Word * 4 + Byte];
    return Value;
}

std::string FolderOf(const std::string& Path)
{
    const auto Separator = Path.find_last_of("\\/");
    return Separator == std::string::npos ? std::string() : Path.substr(0, Separator + 1);
}

} // namespace

TTOKRIN_Driver::TTOKRIN_Driver(TWin32Api& Api)
    : ProgramFolder(FolderOf(Api.ModuleFileName()))
    , DriverName(DefaultDriverName)
    , Api(Api)
{
}

int32_t TTOKRIN_Driver::LastError()
{
    return static_cast<int32_t>(Api.GetLastError());
}

int32_t TTOKRIN_Driver::OpenServiceManager()
{
    ServiceManager = Api.OpenSCManagerA(nullptr, nullptr, ScManagerAllAccess);
    return ServiceManager == 0 ? ResultNoServiceManager : 0;
}

int32_t TTOKRIN_Driver::CloseServiceManager()
{
    Api.CloseServiceHandle(ServiceManager);
    ServiceManager = 0;
    return 0;
}

int32_t TTOKRIN_Driver::InstallDriver()
{
    DriverFolder = ProgramFolder;
    DriverName = DefaultDriverName;
    DriverPath = DriverFolder + DriverName + ".sys";
    const TWinHandle Service = Api.CreateServiceA(ServiceManager, DriverName.c_str(), DriverName.c_str(),
        ServiceAllAccess, ServiceKernelDriver, ServiceDemandStart, ServiceErrorNormal, DriverPath.c_str());
    if (Service == 0)
        return LastError();
    Api.CloseServiceHandle(Service);
    return 0;
}

template <typename TAction> int32_t TTOKRIN_Driver::WithService(TAction Action)
{
    const TWinHandle Service = Api.OpenServiceA(ServiceManager, DriverName.c_str(), ServiceAllAccess);
    if (Service == 0)
        return LastError();
    const int32_t Result = Action(Service) ? 0 : LastError();
    Api.CloseServiceHandle(Service);
    return Result;
}

int32_t TTOKRIN_Driver::StartDriver()
{
    return WithService([this](TWinHandle Service) { return Api.StartServiceA(Service); });
}

int32_t TTOKRIN_Driver::StopDriver()
{
    return WithService([this](TWinHandle Service) { return Api.ControlService(Service, ServiceControlStop); });
}

int32_t TTOKRIN_Driver::RemoveDriver()
{
    return WithService([this](TWinHandle Service) { return Api.DeleteService(Service); });
}

int32_t TTOKRIN_Driver::OpenDevice()
{
    if (DeviceHandle != InvalidHandleValue)
        CloseDevice();
    DeviceHandle = Api.CreateFileA(DeviceFileName, GenericReadWrite, 0, OpenExisting, FileAttributeNormal);
    return DeviceHandle == InvalidHandleValue ? LastError() : 0;
}

int32_t TTOKRIN_Driver::CloseDevice()
{
    if (DeviceHandle != InvalidHandleValue)
        Api.CloseHandle(DeviceHandle);
    DeviceHandle = InvalidHandleValue;
    return 0;
}

int32_t TTOKRIN_Driver::DeviceRequest(uint32_t& Value, uint32_t Function)
{
    Value = 0;
    if (DeviceHandle == InvalidHandleValue)
        return ResultNoDeviceHandle;
    TRequestBuffer In{};
    TRequestBuffer Out{};
    uint32_t Returned = 0;
    if (!Api.DeviceIoControl(DeviceHandle, MakeControlCode(DriverDeviceType, Function, 0, 0), In.data(), In.size(),
            Out.data(), Out.size(), Returned))
        return LastError();
    Value = GetWord(Out, 0);
    return 0;
}

int32_t TTOKRIN_Driver::DeviceByteRequest(uint16_t Index, uint8_t& Value, uint32_t Function)
{
    if (DeviceHandle == InvalidHandleValue)
        return ResultNoDeviceHandle;
    TRequestBuffer In{};
    PutWord(In, 0, Index);
    PutWord(In, 1, Value);
    TRequestBuffer Out{};
    uint32_t Returned = 0;
    if (!Api.DeviceIoControl(DeviceHandle, MakeControlCode(DriverDeviceType, Function, 0, 0), In.data(), In.size(),
            Out.data(), Out.size(), Returned))
        return LastError();
    Value = Out[4];
    return 0;
}

int32_t TTOKRIN_Driver::WritePermissionByte(uint16_t Index, uint8_t Value)
{
    uint8_t Copy = Value;
    return DeviceByteRequest(Index, Copy, FunctionWritePermissionByte);
}

int32_t TTOKRIN_Driver::ReadPermissionByte(uint16_t Index, uint8_t& Value)
{
    return DeviceByteRequest(Index, Value, FunctionReadPermissionByte);
}

int32_t TTOKRIN_Driver::ApplyPermissionMap()
{
    uint32_t Discarded = 0;
    return DeviceRequest(Discarded, FunctionApplyPermissionMap);
}

int32_t TTOKRIN_Driver::SetPortRangePermission(uint16_t First, uint16_t Last, bool Grant)
{
    if (Last < First)
        return 0;
    uint8_t InHand = 0xFF;
    // Counted in a wider type so that a range ending at 65535 ends.
    for (uint32_t Port = First; Port <= Last; ++Port) {
        const auto Index = static_cast<uint16_t>(Port / 8);
        const auto Mask = static_cast<uint8_t>(1u << (Port % 8));
        if (Port == First || (Port & 7u) == 0) {
            if (const int32_t Result = ReadPermissionByte(Index, InHand))
                return Result;
        }
        InHand = Grant ? static_cast<uint8_t>(InHand & ~Mask) : static_cast<uint8_t>(InHand | Mask);
        if (Port == Last || (Port & 7u) == 7) {
            if (const int32_t Result = WritePermissionByte(Index, InHand))
                return Result;
        }
    }
    return 0;
}
