#pragma once

#include "ParallelPortFunctions.h"

// Transactions frame themselves by inverting chip enable around their bytes,
// relying on the resting level that initialisation left (high), not by
// driving it to a level.
template <typename TBody> void ChipEnableFrame(TPortBackend& Port, TBody&& Body)
{
    TogglePortBit(Port, DataPort, PinChipEnable);
    Body();
    TogglePortBit(Port, DataPort, PinChipEnable);
}
