#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One named command of a command set: data items sent in order with one bit
// order. Texts are 8-bit (Latin-1) byte strings, as stored in .cms files.
class TSPICommand {
public:
    std::string Name;
    std::string Description; // line breaks as CR LF
    std::vector<std::string> Items;
    uint8_t MSBFirst = 1;
};

// The current command set, in the order of the command list box.
using TCommandList = std::vector<std::unique_ptr<TSPICommand>>;
