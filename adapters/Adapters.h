#pragma once

#include "port/PortBackend.h"

#include <memory>
#include <string>
#include <vector>

// The adapters people own, by the names the command lines take:
//   ftdi, ftdi:SERIAL, ftdi:VID:PID[:INTERFACE]   an FTDI MPSSE chip (libftdi1)
//   ch341a, ch341a:BUS:ADDRESS                     a CH341A (libusb-1.0)
//   gpiochipN[:SCL=11,SI=10,...]                   a Linux GPIO chip (libgpiod)
// Null when Name is none of these; null with Error set when it is one of
// them but malformed.
std::unique_ptr<TPortBackend> CreateAdapterBackend(const std::string& Name, std::string& Error);

// An adapter or port that is plugged, as a list shows it.
struct TPluggedPort {
    std::string Name; // as --port takes it
    std::string Kind; // "FT232H", "CH341A", "GPIO chip", "parallel port"
    std::string Detail; // serial, bus position, label
};
// What is plugged now: USB adapters, GPIO chips. A library that cannot look
// (no permission) lists nothing and says so in Problems.
std::vector<TPluggedPort> ListPluggedAdapters(std::vector<std::string>& Problems);
