#include "SimWin32Api.h"

#include "port/PortBackend.h"
#include "port/tokrin.h"

#include <cstring>

namespace {
constexpr const char* DriverDevice = "\\\\.\\tokrin";
constexpr const char* DriverService = "tokrin";
constexpr uint32_t ErrorInvalidFunction = 1;
constexpr uint32_t ErrorInvalidParameter = 87;
constexpr uint32_t ErrorServiceMarkedForDelete = 1072;

uint32_t Word(const uint8_t* Buffer, int Index)
{
    uint32_t Value = 0;
    std::memcpy(&Value, Buffer + 4 * Index, 4);
    return Value;
}
} // namespace

TSimWin32Api::TSimWin32Api()
{
    PermissionMap.fill(0xFF);
    ProcessMap.fill(0xFF);
}

bool TSimWin32Api::PortAllowed(uint16_t Port) const
{
    if (PlatformId == VerPlatformWin95)
        return true;
    return (ProcessMap[Port / 8] & (1u << (Port % 8))) == 0;
}

bool TSimWin32Api::GetVersionExA(TOsVersionInfo& Info)
{
    VersionRecordSizeSeen = Info.dwOSVersionInfoSize;
    if (Info.dwOSVersionInfoSize != sizeof(TOsVersionInfo))
        return Fail(ErrorInvalidParameter, false);
    Info.dwPlatformId = PlatformId;
    return true;
}

TWinHandle TSimWin32Api::NewHandle(TKind Kind, std::string Name)
{
    const TWinHandle Handle = NextHandle;
    NextHandle += 4;
    Handles[Handle] = {Kind, std::move(Name)};
    return Handle;
}

const TSimWin32Api::THandle* TSimWin32Api::Find(TWinHandle Handle, TKind Kind)
{
    const auto It = Handles.find(Handle);
    return It != Handles.end() && It->second.Kind == Kind ? &It->second : nullptr;
}

TSimWin32Api::TService* TSimWin32Api::ServiceOf(TWinHandle Handle)
{
    const THandle* Found = Find(Handle, TKind::Service);
    if (!Found)
        return nullptr;
    const auto It = Services.find(Found->Name);
    return It == Services.end() ? nullptr : &It->second;
}

// A deleted service goes once it is stopped and no handle refers to it.
void TSimWin32Api::DeleteIfUnused(const std::string& Name)
{
    const auto It = Services.find(Name);
    if (It == Services.end() || !It->second.MarkedForDeletion || It->second.Running)
        return;
    for (const auto& [Handle, Entry] : Handles)
        if (Entry.Kind == TKind::Service && Entry.Name == Name)
            return;
    Services.erase(It);
}

TWinHandle TSimWin32Api::OpenSCManagerA(const char*, const char*, uint32_t Access)
{
    if (Access == ScManagerAllAccess && !Administrator)
        return Fail<TWinHandle>(ErrorAccessDenied, 0);
    return NewHandle(TKind::Manager);
}

TWinHandle TSimWin32Api::CreateServiceA(TWinHandle Manager, const char* ServiceName, const char*, uint32_t, uint32_t,
    uint32_t, uint32_t, const char* BinaryPath)
{
    if (!Find(Manager, TKind::Manager))
        return Fail<TWinHandle>(ErrorInvalidHandle, 0);
    const auto It = Services.find(ServiceName);
    if (It != Services.end())
        return Fail<TWinHandle>(It->second.MarkedForDeletion ? ErrorServiceMarkedForDelete : ErrorServiceExists, 0);
    Services[ServiceName] = {BinaryPath, false, false};
    return NewHandle(TKind::Service, ServiceName);
}

TWinHandle TSimWin32Api::OpenServiceA(TWinHandle Manager, const char* ServiceName, uint32_t)
{
    if (!Find(Manager, TKind::Manager))
        return Fail<TWinHandle>(ErrorInvalidHandle, 0);
    if (!Services.count(ServiceName))
        return Fail<TWinHandle>(ErrorServiceDoesNotExist, 0);
    return NewHandle(TKind::Service, ServiceName);
}

bool TSimWin32Api::StartServiceA(TWinHandle Handle)
{
    TService* Service = ServiceOf(Handle);
    if (!Service)
        return Fail(ErrorInvalidHandle, false);
    if (Service->MarkedForDeletion)
        return Fail(ErrorServiceMarkedForDelete, false);
    if (Service->Running)
        return Fail(ErrorServiceAlreadyRunning, false);
    if (!Files.count(Service->BinaryPath))
        return Fail(ErrorFileNotFound, false);
    Service->Running = true;
    return true;
}

bool TSimWin32Api::ControlService(TWinHandle Handle, uint32_t Control)
{
    TService* Service = ServiceOf(Handle);
    if (!Service)
        return Fail(ErrorInvalidHandle, false);
    if (Control != ServiceControlStop)
        return Fail(ErrorInvalidParameter, false);
    if (!Service->Running)
        return Fail(ErrorServiceNotActive, false);
    Service->Running = false;
    return true;
}

bool TSimWin32Api::DeleteService(TWinHandle Handle)
{
    TService* Service = ServiceOf(Handle);
    if (!Service)
        return Fail(ErrorInvalidHandle, false);
    if (Service->MarkedForDeletion)
        return Fail(ErrorServiceMarkedForDelete, false);
    Service->MarkedForDeletion = true;
    return true;
}

bool TSimWin32Api::CloseServiceHandle(TWinHandle Handle)
{
    const auto It = Handles.find(Handle);
    if (It == Handles.end() || It->second.Kind == TKind::Device)
        return Fail(ErrorInvalidHandle, false);
    const std::string Name = It->second.Name;
    Handles.erase(It);
    DeleteIfUnused(Name);
    return true;
}

TWinHandle TSimWin32Api::CreateFileA(const char* FileName, uint32_t, uint32_t, uint32_t, uint32_t)
{
    const auto It = Services.find(DriverService);
    const bool DeviceExists = It != Services.end() && It->second.Running;
    if (std::strcmp(FileName, DriverDevice) != 0 || !DeviceExists)
        return Fail(ErrorFileNotFound, InvalidHandleValue);
    return NewHandle(TKind::Device);
}

bool TSimWin32Api::CloseHandle(TWinHandle Handle)
{
    if (!Find(Handle, TKind::Device))
        return Fail(ErrorInvalidHandle, false);
    Handles.erase(Handle);
    return true;
}

bool TSimWin32Api::DeviceIoControl(TWinHandle Device, uint32_t ControlCode, const void* InBuffer, uint32_t InSize,
    void* OutBuffer, uint32_t OutSize, uint32_t& BytesReturned)
{
    BytesReturned = 0;
    if (!Find(Device, TKind::Device))
        return Fail(ErrorInvalidHandle, false);
    if (InSize < 12 || OutSize < 12)
        return Fail(ErrorInvalidParameter, false);
    const auto* In = static_cast<const uint8_t*>(InBuffer);
    auto* Out = static_cast<uint8_t*>(OutBuffer);
    const uint32_t Index = Word(In, 0);
    const uint32_t Value = Word(In, 1);
    Requests.push_back({ControlCode, Index, Value});
    std::memset(Out, 0, 12);
    if (ControlCode == MakeControlCode(DriverDeviceType, FunctionApplyPermissionMap, 0, 0)) {
        ProcessMap = PermissionMap;
    } else if (ControlCode == MakeControlCode(DriverDeviceType, FunctionReadPermissionByte, 0, 0)
        || ControlCode == MakeControlCode(DriverDeviceType, FunctionWritePermissionByte, 0, 0)) {
        if (Index >= PermissionMap.size())
            return Fail(ErrorInvalidParameter, false);
        if (ControlCode == MakeControlCode(DriverDeviceType, FunctionWritePermissionByte, 0, 0))
            PermissionMap[Index] = static_cast<uint8_t>(Value);
        Out[4] = PermissionMap[Index];
    } else {
        return Fail(ErrorInvalidFunction, false);
    }
    BytesReturned = 12;
    return true;
}

uint8_t TSimWin32Api::InByte(uint16_t Port)
{
    if (!PortAllowed(Port))
        throw TPortError(PrivilegedInstructionText);
    return PortBytes[Port];
}

void TSimWin32Api::OutByte(uint16_t Port, uint8_t Value)
{
    if (!PortAllowed(Port))
        throw TPortError(PrivilegedInstructionText);
    PortBytes[Port] = Value;
}
