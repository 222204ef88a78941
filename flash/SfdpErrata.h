#pragma once

#include "chips/Sfdp.h"

#include <array>
#include <cstdint>
#include <string>

// Chips whose SFDP misstates their density, known by their ID and the size
// their table gives (as the Linux kernel's fixups know them): their real
// size is put in place of the SFDP's, and why is returned for the log ("" where
// no erratum fits).
std::string MendSfdpErrata(const std::array<uint8_t, 3>& Id, TSfdp& Sfdp);
