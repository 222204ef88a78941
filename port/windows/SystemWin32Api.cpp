/*
 * Forwards the TWin32Api calls to Windows, turning native handles into TWinHandle and back and
 * filling in the arguments the interface leaves out. Failure values pass through unchanged, so
 * callers judge success much as with the native API and read the cause through GetLastError. Two
 * methods run port instructions directly instead of calling the system. One shared instance serves
 * the process, and PortDriver is bound to it during static initialization.
 */
#include "SystemWin32Api.h"

#include <windows.h>
#include <winsvc.h>

#include <cstring>

namespace {

SC_HANDLE Sc(TWinHandle Handle)
{
    return reinterpret_cast<SC_HANDLE>(Handle);
}

// Keeps the bits of the handle, failure values included: a failed CreateFileA still gives
// INVALID_HANDLE_VALUE, while the service calls give null, so one test does not fit both.
TWinHandle Wh(const void* Handle)
{
    return reinterpret_cast<TWinHandle>(Handle);
}

class TSystemWin32Api final : public TWin32Api {
public:
    bool GetVersionExA(TOsVersionInfo& Info) override
    {
        OSVERSIONINFOA System{};
        // Windows checks this size to tell which structure it was given, so the caller must have
        // set it in Info before the call.
        System.dwOSVersionInfoSize = Info.dwOSVersionInfoSize;
        if (!::GetVersionExA(&System))
            return false;
        Info.dwMajorVersion = System.dwMajorVersion;
        Info.dwMinorVersion = System.dwMinorVersion;
        Info.dwBuildNumber = System.dwBuildNumber;
        Info.dwPlatformId = System.dwPlatformId;
        std::memcpy(Info.szCSDVersion, System.szCSDVersion, sizeof Info.szCSDVersion);
        return true;
    }

    TWinHandle OpenSCManagerA(const char* MachineName, const char* DatabaseName, uint32_t Access) override
    {
        return Wh(::OpenSCManagerA(MachineName, DatabaseName, Access));
    }

    TWinHandle CreateServiceA(TWinHandle Manager, const char* ServiceName, const char* DisplayName, uint32_t Access,
        uint32_t ServiceType, uint32_t StartType, uint32_t ErrorControl, const char* BinaryPath) override
    {
        return Wh(::CreateServiceA(Sc(Manager), ServiceName, DisplayName, Access, ServiceType, StartType, ErrorControl,
            BinaryPath, nullptr, nullptr, nullptr, nullptr, nullptr));
    }

    TWinHandle OpenServiceA(TWinHandle Manager, const char* ServiceName, uint32_t Access) override
    {
        return Wh(::OpenServiceA(Sc(Manager), ServiceName, Access));
    }

    bool StartServiceA(TWinHandle Service) override { return ::StartServiceA(Sc(Service), 0, nullptr) != 0; }

    bool ControlService(TWinHandle Service, uint32_t Control) override
    {
        SERVICE_STATUS Status{};
        return ::ControlService(Sc(Service), Control, &Status) != 0;
    }

    bool DeleteService(TWinHandle Service) override { return ::DeleteService(Sc(Service)) != 0; }

    bool CloseServiceHandle(TWinHandle Handle) override { return ::CloseServiceHandle(Sc(Handle)) != 0; }

    TWinHandle CreateFileA(const char* FileName, uint32_t Access, uint32_t ShareMode, uint32_t CreationDisposition,
        uint32_t FlagsAndAttributes) override
    {
        return Wh(
            ::CreateFileA(FileName, Access, ShareMode, nullptr, CreationDisposition, FlagsAndAttributes, nullptr));
    }

    bool CloseHandle(TWinHandle Handle) override { return ::CloseHandle(reinterpret_cast<HANDLE>(Handle)) != 0; }

    bool DeviceIoControl(TWinHandle Device, uint32_t ControlCode, const void* InBuffer, uint32_t InSize,
        void* OutBuffer, uint32_t OutSize, uint32_t& BytesReturned) override
    {
        // DWORD is unsigned long, a different type from uint32_t, so the count needs its own
        // variable; it is copied out even when the call fails.
        DWORD Returned = 0;
        const BOOL Ok = ::DeviceIoControl(reinterpret_cast<HANDLE>(Device), ControlCode, const_cast<void*>(InBuffer),
            InSize, OutBuffer, OutSize, &Returned, nullptr);
        BytesReturned = Returned;
        return Ok != 0;
    }

    uint32_t GetLastError() override { return ::GetLastError(); }

    std::string ModuleFileName() override
    {
        char Path[MAX_PATH] = {};
        const DWORD Length = ::GetModuleFileNameA(nullptr, Path, MAX_PATH);
        // Length leaves out the terminator and is zero on failure, which gives an empty string.
        return std::string(Path, Length);
    }

    uint8_t InByte(uint16_t Port) override
    {
        // Port instructions fault in user mode unless the process has been granted access to the
        // port; volatile keeps the compiler from dropping or merging reads.
        uint8_t Value;
        __asm__ __volatile__("inb %1, %0" : "=a"(Value) : "Nd"(Port));
        return Value;
    }

    void OutByte(uint16_t Port, uint8_t Value) override
    {
        __asm__ __volatile__("outb %0, %1" : : "a"(Value), "Nd"(Port));
    }
};

} // namespace

TWin32Api& SystemWin32Api()
{
    // Built on first use, so it exists when PortDriver's initializer below asks for it, and is
    // destroyed after PortDriver.
    static TSystemWin32Api Api;
    return Api;
}

// The one process-wide object left: the driver's service and device belong to
// the whole process (the system grants the I/O map per process), so one
// client holds them however many sessions there are.
TTOKRIN_Driver PortDriver(SystemWin32Api());
