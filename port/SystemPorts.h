#pragma once

#include "PortBackend.h"

#include <memory>
#include <string>
#include <vector>

// The real ports of the platform the program was built for, chosen by the name
// given on the command line. Returns nullptr with Error set for a name this
// platform does not know. An empty name asks for the platform's default port.
std::unique_ptr<TPortBackend> CreateSystemPortBackend(const std::string& Name, std::string& Error);

// True where the platform has a port of its own to use when none is named
// (Windows); elsewhere the simulated bench is the default.
bool SystemHasDefaultPort();

// The platform's ports that are there now, by the names the command line
// takes ("parport0").
std::vector<std::string> ListSystemPorts();
