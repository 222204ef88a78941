#pragma once

#include "port/Win32Api.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A simulated Windows for the port-access code: the version query, a service
// control manager with services by name, the file system as a set of paths,
// the I/O-permission device of the driver with its 8192-byte map, and a
// processor whose port instructions obey the map that was put into effect.
class TSimWin32Api final : public TWin32Api {
public:
    struct TService {
        std::string BinaryPath;
        bool Running = false;
        bool MarkedForDeletion = false;
    };
    struct TRequest {
        uint32_t ControlCode;
        uint32_t Index;
        uint32_t Value;
    };

    TSimWin32Api();

    // The simulated system's settings and state, open to tests.
    uint32_t PlatformId = VerPlatformWinNT;
    uint32_t VersionRecordSizeSeen = 0;
    bool Administrator = true;
    std::string ExecutablePath = "C:\\Korvane\\Korvane2.exe";
    std::set<std::string> Files = {"C:\\Korvane\\tokrin.sys"};
    std::map<std::string, TService> Services;
    std::array<uint8_t, 8192> PermissionMap;
    std::array<uint8_t, 8192> ProcessMap; // the map in effect for the process
    std::vector<TRequest> Requests;
    std::array<uint8_t, 65536> PortBytes{};

    size_t OpenHandleCount() const { return Handles.size(); }
    bool PortAllowed(uint16_t Port) const;

    bool GetVersionExA(TOsVersionInfo& Info) override;
    TWinHandle OpenSCManagerA(const char* MachineName, const char* DatabaseName, uint32_t Access) override;
    TWinHandle CreateServiceA(TWinHandle Manager, const char* ServiceName, const char* DisplayName, uint32_t Access,
        uint32_t ServiceType, uint32_t StartType, uint32_t ErrorControl, const char* BinaryPath) override;
    TWinHandle OpenServiceA(TWinHandle Manager, const char* ServiceName, uint32_t Access) override;
    bool StartServiceA(TWinHandle Service) override;
    bool ControlService(TWinHandle Service, uint32_t Control) override;
    bool DeleteService(TWinHandle Service) override;
    bool CloseServiceHandle(TWinHandle Handle) override;
    TWinHandle CreateFileA(const char* FileName, uint32_t Access, uint32_t ShareMode, uint32_t CreationDisposition,
        uint32_t FlagsAndAttributes) override;
    bool CloseHandle(TWinHandle Handle) override;
    bool DeviceIoControl(TWinHandle Device, uint32_t ControlCode, const void* InBuffer, uint32_t InSize,
        void* OutBuffer, uint32_t OutSize, uint32_t& BytesReturned) override;
    uint32_t GetLastError() override { return LastError; }
    std::string ModuleFileName() override { return ExecutablePath; }
    uint8_t InByte(uint16_t Port) override;
    void OutByte(uint16_t Port, uint8_t Value) override;

private:
    enum class TKind { Manager, Service, Device };
    struct THandle {
        TKind Kind;
        std::string Name; // service name for service handles
    };

    TWinHandle NewHandle(TKind Kind, std::string Name = {});
    const THandle* Find(TWinHandle Handle, TKind Kind);
    TService* ServiceOf(TWinHandle Handle);
    void DeleteIfUnused(const std::string& Name);
    template <typename T> T Fail(uint32_t Error, T Result)
    {
        LastError = Error;
        return Result;
    }

    std::map<TWinHandle, THandle> Handles;
    TWinHandle NextHandle = 0x100;
    uint32_t LastError = 0;
};
