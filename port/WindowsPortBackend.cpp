#include "WindowsPortBackend.h"

#include "ParallelPortFunctions.h"

#include <string>
#include <utility>

TWindowsPortBackend::TWindowsPortBackend(TWin32Api& Api, TTOKRIN_Driver& Driver)
    : Api(Api)
    , Driver(Driver)
{
}

uint32_t TWindowsPortBackend::PlatformId()
{
    TOsVersionInfo Info;
    Info.dwOSVersionInfoSize = sizeof(TOsVersionInfo);
    Api.GetVersionExA(Info);
    return Info.dwPlatformId;
}

void TWindowsPortBackend::RequireAccess() const
{
    if (!AccessHeld)
        throw TPortError(PrivilegedInstructionText);
}

uint8_t TWindowsPortBackend::Read(uint16_t Port)
{
    RequireAccess();
    return Api.InByte(Port);
}

void TWindowsPortBackend::Write(uint16_t Port, uint8_t Value)
{
    RequireAccess();
    Api.OutByte(Port, Value);
}

bool TWindowsPortBackend::Open()
{
    switch (PlatformId()) {
    case VerPlatformWinNT: {
        using TStep = int32_t (*)(TTOKRIN_Driver&);
        const std::pair<const char*, TStep> Steps[] = {
            {"open the service manager", [](TTOKRIN_Driver& D) { return D.OpenServiceManager(); }},
            {"install the port driver", [](TTOKRIN_Driver& D) { return D.InstallDriver(); }},
            {"start the port driver", [](TTOKRIN_Driver& D) { return D.StartDriver(); }},
            {"open the port driver", [](TTOKRIN_Driver& D) { return D.OpenDevice(); }},
            {"grant the port range",
                [](TTOKRIN_Driver& D) { return D.SetPortRangePermission(DataPort, ControlPort, true); }},
            {"apply the port permissions", [](TTOKRIN_Driver& D) { return D.ApplyPermissionMap(); }},
        };
        for (const auto& [What, Step] : Steps)
            if (Step(Driver) != 0)
                return Refuse(std::string("could not ") + What + " (is the program run as administrator?)");
        AccessHeld = true;
        return true;
    }
    case VerPlatformWin95:
        AccessHeld = true;
        return true;
    default:
        return Refuse("this version of Windows is not supported");
    }
}

bool TWindowsPortBackend::Close()
{
    if (PlatformId() != VerPlatformWinNT)
        return false;
    AccessHeld = false;
    int64_t Sum = 0;
    Sum += Driver.SetPortRangePermission(DataPort, ControlPort, false);
    Sum += Driver.ApplyPermissionMap();
    Sum += Driver.CloseDevice();
    Sum += Driver.StopDriver();
    Sum += Driver.RemoveDriver();
    Sum += Driver.CloseServiceManager();
    return Sum == 0;
}
