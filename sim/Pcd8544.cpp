#include "Pcd8544.h"

#include "Lines.h"

TPcd8544::TPcd8544()
{
    Reset();
}

// RAM survives a reset; every register goes back to its reset value.
void TPcd8544::Reset()
{
    PowerDown = true;
    VerticalAddressing = false;
    ExtendedInstructions = false;
    DisplayMode = TDisplayMode::Blank;
    X = Y = 0;
    Vop = TemperatureCoefficient = Bias = 0;
    Shift = 0;
    Bits = 0;
    Changed = true;
}

void TPcd8544::LinesChanged(uint64_t, uint8_t Outputs)
{
    const uint8_t Before = Lines;
    Lines = Outputs;
    // Held in reset while RES is low.
    if (!Line::Level(Outputs, Line::RES)) {
        Reset();
        return;
    }
    const uint8_t Differs = Before ^ Outputs;
    if (Line::Level(Differs, Line::CE) && Line::Level(Outputs, Line::CE)) {
        Shift = 0;
        Bits = 0;
        return;
    }
    if (Line::Level(Outputs, Line::CE) || !Line::Level(Differs, Line::SCL) || !Line::Level(Outputs, Line::SCL))
        return;
    Shift = static_cast<uint8_t>(Shift << 1 | (Line::Level(Outputs, Line::SI) ? 1 : 0));
    if (++Bits == 8) {
        Bits = 0;
        ByteIn(Shift, Line::Level(Outputs, Line::DC));
    }
}

void TPcd8544::Advance()
{
    if (VerticalAddressing) {
        if (++Y >= Banks) {
            Y = 0;
            if (++X >= Columns)
                X = 0;
        }
    } else if (++X >= Columns) {
        X = 0;
        if (++Y >= Banks)
            Y = 0;
    }
}

void TPcd8544::ByteIn(uint8_t Byte, bool Data)
{
    Changed = true;
    if (!Data) {
        Command(Byte);
        return;
    }
    Ram[Y * Columns + X] = Byte;
    Advance();
}

void TPcd8544::Command(uint8_t Byte)
{
    if ((Byte & 0xF8) == 0x20) {
        PowerDown = Byte & 0x04;
        VerticalAddressing = Byte & 0x02;
        ExtendedInstructions = Byte & 0x01;
        return;
    }
    if (ExtendedInstructions) {
        if (Byte & 0x80)
            Vop = Byte & 0x7F;
        else if ((Byte & 0xF8) == 0x10)
            Bias = Byte & 0x07;
        else if ((Byte & 0xFC) == 0x04)
            TemperatureCoefficient = Byte & 0x03;
        return;
    }
    if (Byte & 0x80) {
        // Column addresses past the panel are not taken.
        if ((Byte & 0x7F) < Columns)
            X = Byte & 0x7F;
    } else if ((Byte & 0xF8) == 0x40) {
        if ((Byte & 0x07) < Banks)
            Y = Byte & 0x07;
    } else if ((Byte & 0xFA) == 0x08) {
        const bool D = Byte & 0x04;
        const bool E = Byte & 0x01;
        DisplayMode
            = D ? (E ? TDisplayMode::Inverse : TDisplayMode::Normal) : (E ? TDisplayMode::AllOn : TDisplayMode::Blank);
    }
}

bool TPcd8544::PixelShown(int PixelX, int PixelY) const
{
    if (PowerDown)
        return false;
    const bool Bit = (Ram[(PixelY / 8) * Columns + PixelX] >> (PixelY % 8)) & 1;
    switch (DisplayMode) {
    case TDisplayMode::Blank:
        return false;
    case TDisplayMode::AllOn:
        return true;
    case TDisplayMode::Inverse:
        return !Bit;
    case TDisplayMode::Normal:
        break;
    }
    return Bit;
}
