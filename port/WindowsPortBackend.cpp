#include "WindowsPortBackend.h"

#include "ParallelPortFunctions.h"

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

uint8_t TWindowsPortBackend::In(uint16_t Port)
{
    RequireAccess();
    return Api.InByte(Port);
}

void TWindowsPortBackend::Out(uint16_t Port, uint8_t Value)
{
    RequireAccess();
    Api.OutByte(Port, Value);
}

bool TWindowsPortBackend::Open()
{
    switch (PlatformId()) {
    case VerPlatformWinNT: {
        using TStep = int32_t (*)(TTOKRIN_Driver&);
        const TStep Steps[] = {
            [](TTOKRIN_Driver& D) { return D.OpenServiceManager(); },
            [](TTOKRIN_Driver& D) { return D.InstallDriver(); },
            [](TTOKRIN_Driver& D) { return D.StartDriver(); },
            [](TTOKRIN_Driver& D) { return D.OpenDevice(); },
            [](TTOKRIN_Driver& D) { return D.SetPortRangePermission(DataPort, ControlPort, true); },
            [](TTOKRIN_Driver& D) { return D.ApplyPermissionMap(); },
        };
        for (TStep Step : Steps)
            if (Step(Driver) != 0)
                return false;
        AccessHeld = true;
        return true;
    }
    case VerPlatformWin95:
        AccessHeld = true;
        return true;
    default:
        return false;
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
