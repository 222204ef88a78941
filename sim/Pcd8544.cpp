#include "Pcd8544.h"

#include "Lines.h"

TPcd8544::TPcd8544()
{
    Reset();
}

// RAM survives a reset; every register goes back to its reset value.
void TPcd8544::Reset()
{
    State.PowerDown = true;
    State.VerticalAddressing = false;
    State.ExtendedInstructions = false;
    State.DisplayMode = TDisplayMode::Blank;
    State.X = State.Y = 0;
    State.Vop = State.TemperatureCoefficient = State.Bias = 0;
    Shift = 0;
    Bits = 0;
    MarkChanged();
}

namespace {
// The serial interface's fastest clock: 4 MHz.
constexpr uint64_t ShortestClockPeriodNs = 250;
} // namespace

void TPcd8544::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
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
        if (Bits != 0)
            Report(
                TimeNs, std::to_string(Bits) + (Bits == 1 ? " bit" : " bits") + " dropped, chip enable rose mid-byte");
        Shift = 0;
        Bits = 0;
        LastRiseNs = UINT64_MAX;
        SaidTooFast = false;
        return;
    }
    if (Line::Level(Outputs, Line::CE) || !Line::Level(Differs, Line::SCL) || !Line::Level(Outputs, Line::SCL))
        return;
    if (LastRiseNs != UINT64_MAX && TimeNs - LastRiseNs < ShortestClockPeriodNs && !SaidTooFast) {
        Report(TimeNs, "SCL faster than the LCD's 4 MHz");
        SaidTooFast = true;
    }
    LastRiseNs = TimeNs;
    Shift = static_cast<uint8_t>(Shift << 1 | (Line::Level(Outputs, Line::SI) ? 1 : 0));
    if (++Bits == 8) {
        Bits = 0;
        ByteIn(Shift, Line::Level(Outputs, Line::DC));
    }
}

void TPcd8544::Advance()
{
    if (State.VerticalAddressing) {
        if (++State.Y >= Banks) {
            State.Y = 0;
            if (++State.X >= Columns)
                State.X = 0;
        }
    } else if (++State.X >= Columns) {
        State.X = 0;
        if (++State.Y >= Banks)
            State.Y = 0;
    }
}

void TPcd8544::ByteIn(uint8_t Byte, bool Data)
{
    MarkChanged();
    if (!Data) {
        Command(Byte);
        return;
    }
    State.Ram[State.Y * Columns + State.X] = Byte;
    Advance();
}

void TPcd8544::Command(uint8_t Byte)
{
    if ((Byte & 0xF8) == 0x20) {
        State.PowerDown = Byte & 0x04;
        State.VerticalAddressing = Byte & 0x02;
        State.ExtendedInstructions = Byte & 0x01;
        return;
    }
    if (State.ExtendedInstructions) {
        if (Byte & 0x80)
            State.Vop = Byte & 0x7F;
        else if ((Byte & 0xF8) == 0x10)
            State.Bias = Byte & 0x07;
        else if ((Byte & 0xFC) == 0x04)
            State.TemperatureCoefficient = Byte & 0x03;
        return;
    }
    if (Byte & 0x80) {
        // Column addresses past the panel are not taken.
        if ((Byte & 0x7F) < Columns)
            State.X = Byte & 0x7F;
    } else if ((Byte & 0xF8) == 0x40) {
        if ((Byte & 0x07) < Banks)
            State.Y = Byte & 0x07;
    } else if ((Byte & 0xFA) == 0x08) {
        const bool D = Byte & 0x04;
        const bool E = Byte & 0x01;
        State.DisplayMode
            = D ? (E ? TDisplayMode::Inverse : TDisplayMode::Normal) : (E ? TDisplayMode::AllOn : TDisplayMode::Blank);
    }
}

bool TPcd8544::PixelShown(int PixelX, int PixelY) const
{
    if (State.PowerDown)
        return false;
    const bool Bit = (State.Ram[(PixelY / 8) * Columns + PixelX] >> (PixelY % 8)) & 1;
    switch (State.DisplayMode) {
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
