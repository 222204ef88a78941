#include "../SystemPorts.h"

#include "DirectIoBackend.h"
#include "ParportBackend.h"

#include <cstdlib>
#include <regex>

bool SystemHasDefaultPort()
{
    return false;
}

std::unique_ptr<TPortBackend> CreateSystemPortBackend(const std::string& Name, std::string& Error)
{
    static const std::regex ParportName(R"((/dev/)?parport[0-9]+)");
    static const std::regex Address(R"(0[xX][0-9a-fA-F]{1,4})");
    if (std::regex_match(Name, ParportName))
        return std::make_unique<TParportBackend>(Name);
    if (std::regex_match(Name, Address))
        return std::make_unique<TDirectIoBackend>(static_cast<uint16_t>(std::strtoul(Name.c_str(), nullptr, 16)));
    Error = "unknown port '" + Name + "' (use sim, parportN, /dev/parportN or 0xADDR)";
    return nullptr;
}
