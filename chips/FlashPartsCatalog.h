#pragma once

#include "FlashParts.h"

#include <vector>

// The 25-series parts found in BIOS, router and board sockets, by family:
// appended to the parts the table describes one by one.
void AddCatalogParts(std::vector<TFlashPart>& Parts);
