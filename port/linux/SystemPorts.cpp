#include "../SystemPorts.h"

#include "DirectIoBackend.h"
#include "ParportBackend.h"

#include <ieee1284.h>

#include <cstdlib>
#include <regex>

bool SystemHasDefaultPort()
{
    return false;
}

std::vector<std::string> ListSystemPorts()
{
    std::vector<std::string> Names;
    parport_list Ports{};
    if (ieee1284_find_ports(&Ports, 0) != E1284_OK)
        return Names;
    // The library also offers the legacy addresses to root through /dev/port,
    // whether a port is there or not; only those the kernel found count.
    for (int I = 0; I < Ports.portc; ++I)
        if (std::string(Ports.portv[I]->name).rfind("parport", 0) == 0)
            Names.push_back(Ports.portv[I]->name);
    ieee1284_free_ports(&Ports);
    return Names;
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
