#include "Ports.h"

#include "port/SystemPorts.h"

std::unique_ptr<TPortBackend> CreatePortBackend(const std::string& Name, std::string& Error)
{
    if (auto Adapter = CreateAdapterBackend(Name, Error); Adapter || !Error.empty())
        return Adapter;
    auto System = CreateSystemPortBackend(Name, Error);
    if (!System)
        Error = "unknown port '" + Name
            + "' (use sim, parportN, /dev/parportN, 0xADDR, ftdi[:SERIAL|:VID:PID[:A-D]], ch341a[:BUS:ADDRESS] "
              "or gpiochipN[:SCL=..,SI=..,SO=..,CE=..,RES=..,DC=..,DREQ=..])";
    return System;
}

std::vector<TPluggedPort> ListPorts(std::vector<std::string>& Problems)
{
    std::vector<TPluggedPort> Ports = ListPluggedAdapters(Problems);
    for (const std::string& Name : ListSystemPorts())
        Ports.push_back({Name, "parallel port", "/dev/" + Name});
    return Ports;
}
