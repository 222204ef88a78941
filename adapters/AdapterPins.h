#pragma once

#include "port/ParallelPortFunctions.h"

#include <cstdint>

// Where an adapter has each of the seven lines on the byte of pins it sets
// and reads, and the port's registers in that byte and back: every command
// that sets or reads the lines carries it.
struct TAdapterPins {
    uint8_t Scl, Si, So, Ce, Res, Dc, Dreq;

    // The pins for the data register's five output bits.
    constexpr uint8_t Of(uint8_t Lines) const
    {
        uint8_t Set = 0;
        const uint8_t Wiring[][2] = {{PinClock, Scl}, {PinData, Si}, {PinChipEnable, Ce}, {PinReset, Res}, {PinDC, Dc}};
        for (const auto& [Line, Pin] : Wiring)
            if (Lines & (1u << Line))
                Set |= static_cast<uint8_t>(1u << Pin);
        return Set;
    }

    // SO and DREQ from the pins read, on their status register bits.
    constexpr uint8_t InputsOf(uint8_t PinsRead) const
    {
        uint8_t Inputs = 0;
        if (PinsRead & (1u << So))
            Inputs |= 1u << PinDataIn;
        if (PinsRead & (1u << Dreq))
            Inputs |= 1u << PinDataRequest;
        return Inputs;
    }
};
