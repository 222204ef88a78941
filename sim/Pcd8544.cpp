#include "Pcd8544.h"

#include "Lines.h"

#include <algorithm>
#include <random>

namespace {
// The serial interface's timing (PCD8544 data sheet, 1999 Apr 12, AC
// characteristics, serial interface): the fastest clock, 4 MHz; SCLK high
// and low (t_WH1, t_WL1), SDIN set-up before and hold after the rising edge
// (t_SU4, t_H4), each at least 100 ns.
constexpr uint64_t ShortestClockPeriodNs = 250;
constexpr uint64_t ShortestLevelNs = 100;
// The shortest RES low pulse the controller takes as a reset (data sheet, AC
// characteristics, t_WL(RES)).
constexpr uint64_t ShortestResetPulseNs = 100;
constexpr uint64_t Never = UINT64_MAX;
} // namespace

TPcd8544::TPcd8544()
{
    PowerOn(0);
}

// The registers are undefined until the first reset; this model shows the RAM
// as the cells came up, so a missing reset is plain to see.
void TPcd8544::PowerOn(uint64_t TimeNs)
{
    std::mt19937 Noise(++PowerOnCount);
    for (uint8_t& Byte : State.Ram)
        Byte = static_cast<uint8_t>(Noise());
    RamKnown.fill(true);
    ResetRegisters();
    State.PowerDown = false;
    State.DisplayMode = TDisplayMode::Normal;
    WasReset = false;
    ResetHeld = false;
    ResLowSinceNs = Line::Level(Lines, Line::RES) ? Never : TimeNs;
}

// RAM survives a reset; every register goes back to its reset value.
void TPcd8544::ResetRegisters()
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

// Held low long enough, RES resets the chip and holds it in reset.
void TPcd8544::HoldInReset(uint64_t TimeNs)
{
    if (ResetHeld || ResLowSinceNs == Never || TimeNs - ResLowSinceNs < ShortestResetPulseNs)
        return;
    ResetRegisters();
    WasReset = true;
    ResetHeld = true;
}

void TPcd8544::ResetPulseEnded(uint64_t TimeNs)
{
    if (ResLowSinceNs == Never)
        return;
    HoldInReset(TimeNs);
    if (!ResetHeld)
        Report(TimeNs,
            "reset pulse of " + std::to_string(TimeNs - ResLowSinceNs) + " ns ignored, shorter than "
                + std::to_string(ShortestResetPulseNs) + " ns");
    ResLowSinceNs = Never;
    ResetHeld = false;
}

void TPcd8544::TimePassed(uint64_t TimeNs)
{
    HoldInReset(TimeNs);
}

// Lines met on plugging in are no edge: RES already high resets nothing.
void TPcd8544::Connected(uint64_t TimeNs, uint8_t Outputs)
{
    Lines = Outputs;
    ResLowSinceNs = Line::Level(Outputs, Line::RES) ? Never : TimeNs;
    ResetHeld = false;
    Shift = 0;
    Bits = 0;
    LastRiseNs = Never;
    LastFallNs = Never;
}

void TPcd8544::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
{
    const uint8_t Before = Lines;
    Lines = Outputs;
    const uint8_t Differs = Before ^ Outputs;
    const bool ClockRose = Line::Level(Differs, Line::SCL) && Line::Level(Outputs, Line::SCL);
    if (Line::Level(Differs, Line::CE))
        IgnoredBits = 0;
    if (!Line::Level(Outputs, Line::RES)) {
        if (Line::Level(Differs, Line::RES))
            ResLowSinceNs = TimeNs;
        HoldInReset(TimeNs);
        Shift = 0;
        Bits = 0;
        if (Line::Level(Differs, Line::CE) && Line::Level(Outputs, Line::CE))
            SaidIgnored = false;
        else if (ClockRose)
            BitIgnored(TimeNs, "held in reset");
        return;
    }
    if (Line::Level(Differs, Line::RES))
        ResetPulseEnded(TimeNs);
    if (Line::Level(Differs, Line::CE) && Line::Level(Outputs, Line::CE)) {
        if (Bits != 0)
            Report(
                TimeNs, std::to_string(Bits) + (Bits == 1 ? " bit" : " bits") + " dropped, chip enable rose mid-byte");
        Shift = 0;
        Bits = 0;
        LastRiseNs = Never;
        LastFallNs = Never;
        SaidTiming = false;
        SaidIgnored = false;
        return;
    }
    const bool Selected = !Line::Level(Outputs, Line::CE);
    if (Line::Level(Differs, Line::SI)) {
        if (Selected && Line::Level(Outputs, Line::SCL) && LastRiseNs != Never)
            CheckTiming(TimeNs, TimeNs - LastRiseNs, "SI changed ", " ns after SCL rose, held shorter than");
        LastSiChangeNs = TimeNs;
    }
    if (Line::Level(Differs, Line::SCL) && !ClockRose && Selected) {
        if (LastRiseNs != Never)
            CheckTiming(TimeNs, TimeNs - LastRiseNs, "SCL high for ", " ns, shorter than");
        LastFallNs = TimeNs;
    }
    if (!ClockRose)
        return;
    if (Line::Level(Outputs, Line::CE)) {
        // Not selected, a chip that was reset rightly ignores the clock; one
        // never reset would take nothing even when selected.
        if (!WasReset)
            BitIgnored(TimeNs, "no reset since power-on");
        return;
    }
    if (LastRiseNs != Never && TimeNs - LastRiseNs < ShortestClockPeriodNs && !SaidTiming) {
        Report(TimeNs, "SCL faster than the LCD's 4 MHz");
        SaidTiming = true;
    }
    if (LastFallNs != Never)
        CheckTiming(TimeNs, TimeNs - LastFallNs, "SCL low for ", " ns, shorter than");
    if (LastSiChangeNs != Never)
        CheckTiming(TimeNs, TimeNs - LastSiChangeNs, "SI set up ", " ns before SCL rose, shorter than");
    LastRiseNs = TimeNs;
    Shift = static_cast<uint8_t>(Shift << 1 | (Line::Level(Outputs, Line::SI) ? 1 : 0));
    if (++Bits == 8) {
        Bits = 0;
        ByteIn(Shift, Line::Level(Outputs, Line::DC), TimeNs);
    }
}

// A level held shorter than the chip needs, said once per chip-enable frame
// with the first such clock.
void TPcd8544::CheckTiming(uint64_t TimeNs, uint64_t HeldNs, const char* What, const char* Shorter)
{
    if (HeldNs >= ShortestLevelNs || SaidTiming)
        return;
    Report(TimeNs, What + std::to_string(HeldNs) + Shorter + " the LCD's " + std::to_string(ShortestLevelNs) + " ns");
    SaidTiming = true;
}

// A whole byte's worth of clock the chip could not take, said once per
// chip-enable frame.
void TPcd8544::BitIgnored(uint64_t TimeNs, const char* Why)
{
    if (++IgnoredBits < 8)
        return;
    IgnoredBits = 0;
    SayIgnored(TimeNs, Line::Level(Lines, Line::DC), Why);
}

void TPcd8544::SayIgnored(uint64_t TimeNs, bool Data, const char* Why)
{
    if (!SaidIgnored)
        Report(TimeNs, std::string(Data ? "data" : "command") + " ignored, " + Why);
    SaidIgnored = true;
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

void TPcd8544::ByteIn(uint8_t Byte, bool Data, uint64_t TimeNs)
{
    if (!WasReset) {
        SayIgnored(TimeNs, Data, "no reset since power-on");
        return;
    }
    MarkChanged();
    if (!Data) {
        Command(Byte);
        return;
    }
    State.Ram[State.Y * Columns + State.X] = Byte;
    RamKnown[State.Y * Columns + State.X] = true;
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

void TPcd8544::FindRunning()
{
    ResetRegisters();
    State.PowerDown = false;
    State.DisplayMode = TDisplayMode::Normal;
    RamKnown.fill(false);
    WasReset = true;
    MarkChanged();
}

bool TPcd8544::PixelDrawn(int PixelX, int PixelY) const
{
    const bool ShowsRam
        = !State.PowerDown && (State.DisplayMode == TDisplayMode::Normal || State.DisplayMode == TDisplayMode::Inverse);
    if (ShowsRam && !RamKnown[(PixelY / 8) * Columns + PixelX])
        return (PixelX + PixelY) % 4 == 0;
    return PixelShown(PixelX, PixelY);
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

std::vector<uint8_t> TPcd8544::SavedState() const
{
    std::vector<uint8_t> Bytes(State.Ram.begin(), State.Ram.end());
    Bytes.insert(Bytes.end(),
        {uint8_t(State.PowerDown), uint8_t(State.VerticalAddressing), uint8_t(State.ExtendedInstructions),
            static_cast<uint8_t>(State.DisplayMode), State.X, State.Y, State.Vop, State.TemperatureCoefficient,
            State.Bias, uint8_t(WasReset)});
    return Bytes;
}

bool TPcd8544::LoadState(const std::vector<uint8_t>& Bytes)
{
    const size_t Ram = State.Ram.size();
    if (Bytes.size() != Ram + 10 || Bytes[Ram + 3] > 3 || Bytes[Ram + 4] >= Columns || Bytes[Ram + 5] >= Banks
        || Bytes[Ram + 6] > 0x7F || Bytes[Ram + 7] > 3 || Bytes[Ram + 8] > 7)
        return false;
    std::copy_n(Bytes.begin(), Ram, State.Ram.begin());
    State.PowerDown = Bytes[Ram] != 0;
    State.VerticalAddressing = Bytes[Ram + 1] != 0;
    State.ExtendedInstructions = Bytes[Ram + 2] != 0;
    State.DisplayMode = static_cast<TDisplayMode>(Bytes[Ram + 3]);
    State.X = Bytes[Ram + 4];
    State.Y = Bytes[Ram + 5];
    State.Vop = Bytes[Ram + 6];
    State.TemperatureCoefficient = Bytes[Ram + 7];
    State.Bias = Bytes[Ram + 8];
    WasReset = Bytes[Ram + 9] != 0;
    MarkChanged();
    return true;
}
