/*
 * Offers one parallel port, listed as lpt1 and also taken as 0x378 or an empty name, with a
 * backend that shares the process-wide PortDriver.
 */
#include "../SystemPorts.h"

#include "../WindowsPortBackend.h"
#include "SystemWin32Api.h"

bool SystemHasDefaultPort()
{
    return true;
}

std::vector<std::string> ListSystemPorts()
{
    return {"lpt1"};
}

std::unique_ptr<TPortBackend> CreateSystemPortBackend(const std::string& Name, std::string& Error)
{
    if (Name.empty() || Name == "lpt1" || Name == "0x378")
        return std::make_unique<TWindowsPortBackend>(SystemWin32Api(), PortDriver);
    Error = "unknown port '" + Name + "' (use sim or lpt1)";
    return nullptr;
}
