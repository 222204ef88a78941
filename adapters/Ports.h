#pragma once

#include "Adapters.h"

// A real port by the name the command lines take: an adapter, or one of the
// platform's own (parallel ports). Null with Error set for a name nothing
// knows.
std::unique_ptr<TPortBackend> CreatePortBackend(const std::string& Name, std::string& Error);

// Everything plugged that --port could name: USB adapters, GPIO chips and
// parallel ports. What could not be looked at is said in Problems.
std::vector<TPluggedPort> ListPorts(std::vector<std::string>& Problems);
