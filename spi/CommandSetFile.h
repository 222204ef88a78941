#pragma once

#include "CommandObjects.h"

#include <string>

// The .cms layout: magic "Korvane File", header words 1 and 0, the command
// count, then per command its name, description, bit order, item count and
// items.
std::string SerializeCommandSet(const TCommandList& Commands);

// Reads a whole file's bytes. Nothing is returned unless the whole file is
// good: right magic, no count or length negative or beyond the end.
bool ParseCommandSet(const std::string& Bytes, TCommandList& Commands);
