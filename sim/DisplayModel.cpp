#include "DisplayModel.h"

#include "Lines.h"

#include <cstdio>

namespace {
constexpr uint64_t Never = UINT64_MAX;

std::string Megahertz(uint64_t PeriodNs)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.3g MHz", 1e3 / double(PeriodNs));
    return Text;
}
} // namespace

TDisplayModel::TDisplayModel(TDisplayController Controller, const TDisplayPanel& Panel, const TTiming& Timing,
    const std::optional<TDisplayMount>& Mount)
    : Kind(Controller)
    , Glass(Panel)
    , Mounting(Mount.value_or(BareMount(Controller)))
    , Timing(Timing)
{
}

std::vector<TAssumedRegister> TDisplayModel::Assumptions() const
{
    std::vector<TAssumedRegister> All = Assumed;
    for (TAssumedRegister& Still : StillAssumed())
        All.push_back(std::move(Still));
    return All;
}

void TDisplayModel::Assume(uint64_t TimeNs, std::string Register, std::string Value, std::string Why)
{
    Assumed.push_back({TimeNs, std::move(Register), std::move(Value), std::move(Why)});
}

void TDisplayModel::PowerOn(uint64_t TimeNs)
{
    Assumed.clear();
    HardwareReset(TimeNs);
    PowerUp(TimeNs, ++PowerOnCount);
    WasReset = false;
    SaidNoReset = false;
    ResetHeld = false;
    ResetEnded = Never;
    ResLowSinceNs = Line::Level(Lines, Line::RES) ? Never : TimeNs;
    MarkChanged();
}

void TDisplayModel::SayOnce(uint64_t TimeNs, bool& Said, const std::string& Text)
{
    if (!Said)
        Report(TimeNs, Text);
    Said = true;
}

void TDisplayModel::HoldInReset(uint64_t TimeNs)
{
    if (ResetHeld || ResLowSinceNs == Never || TimeNs - ResLowSinceNs < Timing.ShortestResetPulseNs)
        return;
    HardwareReset(TimeNs);
    WasReset = true;
    SaidNoReset = false;
    ResetHeld = true;
    MarkChanged();
}

void TDisplayModel::ResetPulseEnded(uint64_t TimeNs)
{
    if (ResLowSinceNs == Never)
        return;
    HoldInReset(TimeNs);
    if (ResetHeld)
        ResetEnded = TimeNs;
    else if (FallSeen)
        Report(TimeNs,
            "reset pulse of " + std::to_string(TimeNs - ResLowSinceNs) + " ns ignored, shorter than the " + Title()
                + "'s " + std::to_string(Timing.ShortestResetPulseNs) + " ns");
    ResLowSinceNs = Never;
    ResetHeld = false;
}

void TDisplayModel::TimePassed(uint64_t TimeNs)
{
    HoldInReset(TimeNs);
    Tick(TimeNs);
}

void TDisplayModel::Connected(uint64_t TimeNs, uint8_t Outputs)
{
    Lines = Outputs;
    ResLowSinceNs = Line::Level(Outputs, Line::RES) ? Never : TimeNs;
    FallSeen = false;
    ResetHeld = false;
    Shift = 0;
    Bits = 0;
    LastRiseNs = Never;
}

void TDisplayModel::LinesChanged(uint64_t TimeNs, uint8_t Outputs)
{
    const uint8_t Differs = Lines ^ Outputs;
    Lines = Outputs;
    Tick(TimeNs);
    const bool Rose = Line::Level(Differs, Line::SCL) && Line::Level(Outputs, Line::SCL);
    const bool Deselected = Line::Level(Differs, Line::CE) && Line::Level(Outputs, Line::CE);
    if (Line::Level(Differs, Line::CE)) {
        if (Deselected && Bits != 0 && Line::Level(Outputs, Line::RES))
            Report(
                TimeNs, std::to_string(Bits) + (Bits == 1 ? " bit" : " bits") + " dropped, chip select rose mid-byte");
        Shift = 0;
        Bits = 0;
        LastRiseNs = Never;
        SaidClock = false;
        SaidHeld = false;
    }
    if (!Line::Level(Outputs, Line::RES)) {
        if (Line::Level(Differs, Line::RES)) {
            ResLowSinceNs = TimeNs;
            FallSeen = true;
        }
        HoldInReset(TimeNs);
        Shift = 0;
        Bits = 0;
        if (Rose && !Line::Level(Outputs, Line::CE))
            SayOnce(TimeNs, SaidHeld, "clock ignored, held in reset");
        return;
    }
    if (Line::Level(Differs, Line::RES))
        ResetPulseEnded(TimeNs);
    if (Rose && !Line::Level(Outputs, Line::CE))
        ClockRose(TimeNs);
}

void TDisplayModel::ClockRose(uint64_t TimeNs)
{
    if (LastRiseNs != Never && TimeNs - LastRiseNs < Timing.ShortestClockPeriodNs && !SaidClock) {
        // A bench with no access time has its edges at one moment: no rate.
        const std::string Clock = TimeNs == LastRiseNs
            ? "SCL edges with no bench time between them (an access time of 0)"
            : "SCL at " + Megahertz(TimeNs - LastRiseNs);
        Report(TimeNs, Clock + ", faster than the " + Title() + "'s " + Megahertz(Timing.ShortestClockPeriodNs));
        SaidClock = true;
    }
    LastRiseNs = TimeNs;
    Shift = static_cast<uint8_t>(Shift << 1 | (Line::Level(Lines, Line::SI) ? 1 : 0));
    if (++Bits < 8)
        return;
    Bits = 0;
    if (!WasReset)
        SayOnce(TimeNs, SaidNoReset,
            std::string("byte taken with no reset since power-on: a real ") + Title() + "'s registers are undefined");
    ByteIn(TimeNs, Shift, Line::Level(Lines, Line::DC));
    MarkChanged();
}
