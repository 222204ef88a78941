#pragma once

#include <cstdint>
#include <string>

// The narrow seam between the Windows port-access code and the system: the
// version query, the service control manager, device files and the
// processor's port instructions. The real one exists only on Windows; a
// simulated one lets the same code run and be tested everywhere.

using TWinHandle = uintptr_t;
inline constexpr TWinHandle InvalidHandleValue = ~TWinHandle(0);

// Same layout as the system's version record: 148 bytes with its 128-character
// service-pack text.
struct TOsVersionInfo {
    uint32_t dwOSVersionInfoSize = 0;
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(TOsVersionInfo) == 148);

inline constexpr uint32_t VerPlatformWin95 = 1;
inline constexpr uint32_t VerPlatformWinNT = 2;

inline constexpr uint32_t ScManagerAllAccess = 0xF003F;
inline constexpr uint32_t ServiceAllAccess = 0xF01FF;
inline constexpr uint32_t ServiceKernelDriver = 1;
inline constexpr uint32_t ServiceDemandStart = 3;
inline constexpr uint32_t ServiceErrorNormal = 1;
inline constexpr uint32_t ServiceControlStop = 1;
inline constexpr uint32_t GenericReadWrite = 0xC0000000;
inline constexpr uint32_t OpenExisting = 3;
inline constexpr uint32_t FileAttributeNormal = 0x80;

// System error codes the simulated system produces.
inline constexpr uint32_t ErrorFileNotFound = 2;
inline constexpr uint32_t ErrorAccessDenied = 5;
inline constexpr uint32_t ErrorInvalidHandle = 6;
inline constexpr uint32_t ErrorServiceAlreadyRunning = 1056;
inline constexpr uint32_t ErrorServiceNotActive = 1062;
inline constexpr uint32_t ErrorServiceDoesNotExist = 1060;
inline constexpr uint32_t ErrorServiceExists = 1073;

class TWin32Api {
public:
    virtual ~TWin32Api() = default;

    virtual bool GetVersionExA(TOsVersionInfo& Info) = 0;

    virtual TWinHandle OpenSCManagerA(const char* MachineName, const char* DatabaseName, uint32_t Access) = 0;
    virtual TWinHandle CreateServiceA(TWinHandle Manager, const char* ServiceName, const char* DisplayName,
        uint32_t Access, uint32_t ServiceType, uint32_t StartType, uint32_t ErrorControl, const char* BinaryPath)
        = 0;
    virtual TWinHandle OpenServiceA(TWinHandle Manager, const char* ServiceName, uint32_t Access) = 0;
    virtual bool StartServiceA(TWinHandle Service) = 0;
    virtual bool ControlService(TWinHandle Service, uint32_t Control) = 0;
    virtual bool DeleteService(TWinHandle Service) = 0;
    virtual bool CloseServiceHandle(TWinHandle Handle) = 0;

    virtual TWinHandle CreateFileA(const char* FileName, uint32_t Access, uint32_t ShareMode,
        uint32_t CreationDisposition, uint32_t FlagsAndAttributes)
        = 0;
    virtual bool CloseHandle(TWinHandle Handle) = 0;
    virtual bool DeviceIoControl(TWinHandle Device, uint32_t ControlCode, const void* InBuffer, uint32_t InSize,
        void* OutBuffer, uint32_t OutSize, uint32_t& BytesReturned)
        = 0;
    virtual uint32_t GetLastError() = 0;

    // Full path of the running executable.
    virtual std::string ModuleFileName() = 0;

    // The processor's one-byte port instructions.
    virtual uint8_t InByte(uint16_t Port) = 0;
    virtual void OutByte(uint16_t Port, uint8_t Value) = 0;
};
