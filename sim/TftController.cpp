#include "TftController.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>

namespace {

constexpr uint64_t Never = UINT64_MAX;

// Serial write cycle and reset pulse (tSCYCW, tRW): ST7735S data sheet
// v1.1, 66 ns and 10 us; ST7789V v1.0, 16 ns and 10 us; ILI9341 V1.11,
// 100 ns and 10 us.
TDisplayModel::TTiming TimingOf(TDisplayController Controller)
{
    switch (Controller) {
    case TDisplayController::St7735:
        return {66, 10'000};
    case TDisplayController::St7789:
        return {16, 10'000};
    default:
        break;
    }
    return {100, 10'000};
}

// After RESX rises or SWRESET, 5 ms before the next command and 120 ms
// before SLPOUT; after SLPOUT, 5 ms before the next command (each data
// sheet's notes on SWRESET, SLPOUT and the reset timing; the same figures
// are taken for all three, not confirmed for each).
constexpr uint64_t ReadyNs = 5'000'000;
constexpr uint64_t SleepOutAfterResetNs = 120'000'000;
constexpr uint64_t SettleNs = 5'000'000;

// The commands each chip has: the MIPI set they share, then their own
// (ST7735S section 10.2, ST7789V section 9.2, ILI9341 section 8.3).
constexpr uint8_t Shared[]
    = {0x00, 0x01, 0x04, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x26, 0x28, 0x29,
        0x2A, 0x2B, 0x2C, 0x2E, 0x30, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0xDA, 0xDB, 0xDC};
constexpr uint8_t St7735Own[] = {0x2D, 0xB1, 0xB2, 0xB3, 0xB4, 0xB6, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC7, 0xD1,
    0xD2, 0xD9, 0xDE, 0xDF, 0xE0, 0xE1, 0xF0, 0xF6, 0xFC};
constexpr uint8_t St7789Own[] = {0x3C, 0x3E, 0x44, 0x45, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x5E, 0x5F, 0x68, 0xA1,
    0xA8, 0xAA, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB7, 0xB8, 0xBA, 0xBB, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6,
    0xC7, 0xC8, 0xCA, 0xCC, 0xD0, 0xD2, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE7, 0xE8, 0xE9, 0xEC, 0xFA, 0xFC, 0xFE};
constexpr uint8_t Ili9341Own[] = {0x2D, 0x3C, 0x3E, 0x44, 0x45, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x5E, 0x5F, 0xB0,
    0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBE, 0xBF, 0xC0, 0xC1, 0xC5, 0xC7, 0xCB,
    0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xE0, 0xE1, 0xE2, 0xE3, 0xE8, 0xE9, 0xEA, 0xED, 0xF2, 0xF6, 0xF7};

std::string Hex(uint8_t Byte)
{
    static const char Digits[] = "0123456789ABCDEF";
    return {Digits[Byte >> 4], Digits[Byte & 15]};
}

std::string Duration(uint64_t Ns)
{
    char Text[32];
    if (Ns >= 1'000'000)
        std::snprintf(Text, sizeof Text, "%.1f ms", double(Ns) / 1e6);
    else
        std::snprintf(Text, sizeof Text, "%.0f us", double(Ns) / 1e3);
    return Text;
}

unsigned Six(unsigned Level8)
{
    return Level8 >> 2;
}

// 5- and 4-bit levels widened as the chips' default lookup does: the top
// bits repeated below.
unsigned FromFive(unsigned V)
{
    return V << 1 | V >> 4;
}
unsigned FromFour(unsigned V)
{
    return V << 2 | V >> 2;
}

} // namespace

TTftController::TTftController(
    TDisplayController Controller, const TDisplayPanel& Panel, const std::optional<TDisplayMount>& Mount)
    : TDisplayModel(Controller, Panel, TimingOf(Controller), Mount)
    , RamWidth(this->Mount().RamColumns)
    , RamHeight(this->Mount().RamRows)
    , RamCells(size_t(RamWidth) * size_t(RamHeight))
    , RamKnown(RamCells.size(), true)
{
    PowerOn(0);
}

// Comes after the reset values are set: no reset has ended yet.
void TTftController::PowerUp(uint64_t, unsigned Seed)
{
    ReadySinceNs = Never;
    std::mt19937 Noise(Seed * 104729u + unsigned(RamWidth));
    for (uint32_t& Cell : RamCells)
        Cell = Noise() & 0x3FFFF;
    std::fill(RamKnown.begin(), RamKnown.end(), true);
}

// RAM survives a reset; the registers take their reset values.
void TTftController::HardwareReset(uint64_t TimeNs)
{
    Regs = TRegisters{};
    Regs.Colmod = Controller() == TDisplayController::St7735 ? 0x06 : 0x66;
    Regs.ColumnEnd = uint16_t(RamWidth - 1);
    Regs.RowEnd = uint16_t(RamHeight - 1);
    Regs.PartialEnd = uint16_t(RamHeight - 1);
    Current = 0;
    CurrentKnown = false;
    Params.clear();
    Writing = false;
    PixelFill = 0;
    ReadySinceNs = TimeNs;
    SleepOutNs = Never;
    FormatKnown = true;
    Unset = 0;
    SaidReady = false;
    SaidSettled = false;
}

void TTftController::FindRunning()
{
    HardwareReset(0);
    Regs.Sleeping = false;
    Regs.DisplayOn = true;
    Regs.Inversion = Mount().NormallyBlack;
    Regs.Madctl = UprightMadctl();
    ReadySinceNs = Never;
    FormatKnown = false;
    Unset = UnsetMadctl | UnsetColumns | UnsetRows | UnsetSleep | UnsetDisplay | UnsetInversion | UnsetIdle | UnsetMode;
    ForgetAssumptions();
    std::fill(RamKnown.begin(), RamKnown.end(), false);
    SetWasReset(true);
    MarkChanged();
}

bool TTftController::Knows(uint8_t Command) const
{
    const auto In = [Command](const auto& List) {
        return std::find(std::begin(List), std::end(List), Command) != std::end(List);
    };
    if (In(Shared))
        return true;
    switch (Controller()) {
    case TDisplayController::St7735:
        return In(St7735Own);
    case TDisplayController::St7789:
        return In(St7789Own);
    default:
        break;
    }
    return In(Ili9341Own);
}

void TTftController::ByteIn(uint64_t TimeNs, uint8_t Byte, bool Data)
{
    if (!Data) {
        Command(TimeNs, Byte);
        return;
    }
    if (Writing) {
        PixelData(TimeNs, Byte);
        return;
    }
    if (CurrentKnown)
        Parameter(TimeNs, Byte);
}

// The later of the last software reset and the end of the last hardware
// reset, which ends when RES rises after the registers were reset.
uint64_t TTftController::LastResetNs() const
{
    const uint64_t Hardware = ResetEndedNs();
    if (Hardware == Never)
        return ReadySinceNs;
    return ReadySinceNs == Never ? Hardware : std::max(Hardware, ReadySinceNs);
}

void TTftController::CheckSettled(uint64_t TimeNs, const std::string& What)
{
    const uint64_t Ready = LastResetNs();
    if (Ready != Never && TimeNs >= Ready && TimeNs - Ready < ReadyNs)
        SayOnce(TimeNs, SaidReady,
            What + " " + Duration(TimeNs - Ready) + " after reset, before the " + Title() + " is ready ("
                + Duration(ReadyNs) + ")");
    if (SleepOutNs != Never && TimeNs - SleepOutNs < SettleNs)
        SayOnce(TimeNs, SaidSettled,
            What + " " + Duration(TimeNs - SleepOutNs) + " after sleep out, before the " + Title() + " has settled ("
                + Duration(SettleNs) + ")");
}

void TTftController::Command(uint64_t TimeNs, uint8_t Byte)
{
    Writing = false;
    PixelFill = 0;
    Params.clear();
    Current = Byte;
    CurrentKnown = Knows(Byte);
    CheckSettled(TimeNs, "command " + Hex(Byte));
    if (!CurrentKnown) {
        Report(TimeNs, "unknown command " + Hex(Byte) + " ignored, with its parameters: the " + Title() + " has none");
        return;
    }
    switch (Byte) {
    case 0x01:
        HardwareReset(TimeNs);
        Current = 0x01;
        CurrentKnown = true;
        break;
    case 0x10:
        Set(UnsetSleep);
        Regs.Sleeping = true;
        if (SleepOutNs != Never && TimeNs - SleepOutNs < SleepOutAfterResetNs)
            Report(TimeNs,
                "sleep in " + Duration(TimeNs - SleepOutNs) + " after sleep out, sooner than the "
                    + Duration(SleepOutAfterResetNs) + " the " + Title() + " asks");
        break;
    case 0x11: {
        const uint64_t Since = LastResetNs();
        if (Since != Never && TimeNs - Since < SleepOutAfterResetNs)
            Report(TimeNs,
                "sleep out " + Duration(TimeNs - Since) + " after reset, sooner than the "
                    + Duration(SleepOutAfterResetNs) + " the " + Title() + " asks");
        if (Regs.Sleeping) {
            SleepOutNs = TimeNs;
            SaidSettled = false;
        }
        Regs.Sleeping = false;
        Set(UnsetSleep);
        break;
    }
    case 0x12:
    case 0x13:
        Regs.Partial = Byte == 0x12;
        Set(UnsetMode);
        break;
    case 0x20:
    case 0x21:
        Regs.Inversion = Byte & 1;
        Set(UnsetInversion);
        break;
    case 0x28:
    case 0x29:
        Regs.DisplayOn = Byte & 1;
        Set(UnsetDisplay);
        break;
    case 0x2C:
    case 0x3C:
        StartWrite(TimeNs, Byte == 0x3C);
        break;
    case 0x38:
    case 0x39:
        Regs.Idle = Byte & 1;
        Set(UnsetIdle);
        break;
    default:
        break;
    }
}

void TTftController::Parameter(uint64_t TimeNs, uint8_t Byte)
{
    if (Params.size() < 4)
        Params.push_back(Byte);
    const auto Word = [this](size_t At) { return uint16_t(Params[At] << 8 | Params[At + 1]); };
    switch (Current) {
    case 0x2A:
    case 0x2B:
    case 0x30:
        if (Params.size() != 4)
            return;
        if (Current == 0x2A) {
            Regs.ColumnStart = Word(0);
            Regs.ColumnEnd = Word(2);
            Set(UnsetColumns);
        } else if (Current == 0x2B) {
            Regs.RowStart = Word(0);
            Regs.RowEnd = Word(2);
            Set(UnsetRows);
        } else {
            Regs.PartialStart = Word(0);
            Regs.PartialEnd = Word(2);
        }
        Params.push_back(0); // taken: bytes past the fourth change nothing
        return;
    case 0x36:
        if (Params.size() == 1) {
            Regs.Madctl = Byte;
            Set(UnsetMadctl);
        }
        return;
    case 0x3A:
        if (Params.size() != 1)
            return;
        FormatKnown = true;
        // The interface format is the low three bits: 3 = 12, 5 = 16, 6 = 18
        // bits a pixel; the ILI9341 has no 12-bit serial format.
        if (const unsigned Format = Byte & 7u; Format == 5 || Format == 6
            || (Format == 3 && Controller() != TDisplayController::Ili9341)
            || (Format == 7 && Controller() == TDisplayController::St7789))
            Regs.Colmod = Byte;
        else
            Report(TimeNs,
                "COLMOD " + Hex(Byte) + " is no pixel format the " + Title() + " has: it keeps " + Hex(Regs.Colmod));
        return;
    default:
        return;
    }
}

void TTftController::StartWrite(uint64_t TimeNs, bool Continue)
{
    if (!FormatKnown) {
        // What nearly every library sends; a capture that sets COLMOD says otherwise.
        Regs.Colmod = Controller() == TDisplayController::St7735 ? 0x05 : 0x55;
        FormatKnown = true;
        SayTaken(TimeNs, "pixels taken as 16-bit: the capture writes them before any COLMOD");
    }
    AssumeForPixels(TimeNs);
    Writing = true;
    PixelFill = 0;
    const bool Ordered = Regs.ColumnStart <= Regs.ColumnEnd && Regs.RowStart <= Regs.RowEnd;
    const bool WindowValid = Ordered && Regs.ColumnEnd < LogicalWidth() && Regs.RowEnd < LogicalHeight();
    if (!Continue || Regs.Column < Regs.ColumnStart || Regs.Column > Regs.ColumnEnd || Regs.Row < Regs.RowStart
        || Regs.Row > Regs.RowEnd) {
        Regs.Column = Regs.ColumnStart;
        Regs.Row = Regs.RowStart;
    }
    if (WindowValid)
        return;
    const std::string Window = "columns " + std::to_string(Regs.ColumnStart) + ".." + std::to_string(Regs.ColumnEnd)
        + ", rows " + std::to_string(Regs.RowStart) + ".." + std::to_string(Regs.RowEnd);
    if (!Ordered)
        Report(TimeNs, "RAMWR into " + Window + ", a window that ends before it starts: pixels ignored");
    else
        Report(TimeNs,
            "RAMWR into " + Window + ", outside the RAM of " + std::to_string(LogicalWidth()) + " x "
                + std::to_string(LogicalHeight()) + " as MADCTL " + Hex(Regs.Madctl)
                + " addresses it: pixels there are lost");
}

namespace {

std::string MadctlText(uint8_t Madctl)
{
    std::string Bits;
    for (const auto& [Bit, Name] : {std::pair{TTftController::MY, "MY"}, std::pair{TTftController::MX, "MX"},
             std::pair{TTftController::MV, "MV"}, std::pair{TTftController::BGR, "BGR"}})
        if (Madctl & Bit)
            Bits += (Bits.empty() ? "" : " ") + std::string(Name);
    return Hex(Madctl) + (Bits.empty() ? "" : " (" + Bits + ")");
}

std::string Span(int First, int Last)
{
    return std::to_string(First) + ".." + std::to_string(Last);
}

} // namespace

// Whether the window's cells land on the panel's part of the RAM under this
// orientation, as a driver sets a window for the panel it has.
bool TTftController::WindowOnGlass(uint8_t Madctl) const
{
    const bool Exchanged = Madctl & MV;
    if (Regs.ColumnStart > Regs.ColumnEnd || Regs.RowStart > Regs.RowEnd
        || Regs.ColumnEnd >= (Exchanged ? RamHeight : RamWidth) || Regs.RowEnd >= (Exchanged ? RamWidth : RamHeight))
        return false;
    int Left = Exchanged ? Regs.RowStart : Regs.ColumnStart, Right = Exchanged ? Regs.RowEnd : Regs.ColumnEnd;
    int Top = Exchanged ? Regs.ColumnStart : Regs.RowStart, Bottom = Exchanged ? Regs.ColumnEnd : Regs.RowEnd;
    if (Madctl & MX)
        std::tie(Left, Right) = std::pair(RamWidth - 1 - Right, RamWidth - 1 - Left);
    if (Madctl & MY)
        std::tie(Top, Bottom) = std::pair(RamHeight - 1 - Bottom, RamHeight - 1 - Top);
    const TDisplayPanel& P = Panel();
    return Left >= P.X && Right < P.X + P.Width && Top >= P.Y && Bottom < P.Y + P.Height;
}

// Pixels written through registers the capture never set: each said once.
// An orientation the window shows is taken over MADCTL's reset value: a
// window that lies on the glass only turned or mirrored was set for it.
void TTftController::AssumeForPixels(uint64_t TimeNs)
{
    const std::string Before = "the capture writes pixels before setting it";
    if (Unset & UnsetColumns)
        Assume(TimeNs, "CASET", Span(Regs.ColumnStart, Regs.ColumnEnd), "its reset value: " + Before);
    if (Unset & UnsetRows)
        Assume(TimeNs, "RASET", Span(Regs.RowStart, Regs.RowEnd), "its reset value: " + Before);
    if (Unset & UnsetMadctl) {
        std::vector<uint8_t> Fitting;
        for (const uint8_t Orientation : {0x00, 0x60, 0xC0, 0xA0, 0x40, 0x80, 0x20, 0xE0})
            if (WindowOnGlass(uint8_t(Regs.Madctl ^ Orientation)))
                Fitting.push_back(uint8_t(Regs.Madctl ^ Orientation));
        const std::string Window = "the window (columns " + Span(Regs.ColumnStart, Regs.ColumnEnd) + ", rows "
            + Span(Regs.RowStart, Regs.RowEnd) + ")";
        if (Fitting.empty() || Fitting.front() == Regs.Madctl) {
            Assume(TimeNs, "MADCTL", MadctlText(Regs.Madctl), MadctlWhy() + ": " + Before);
        } else {
            Regs.Madctl = Fitting.front();
            std::string Others;
            for (size_t I = 1; I < Fitting.size(); ++I)
                Others += (Others.empty() ? " (or " : ", ") + Hex(Fitting[I]);
            Assume(TimeNs, "MADCTL", MadctlText(Regs.Madctl),
                Window + " lies on the glass only turned so" + (Others.empty() ? "" : Others + ")") + ": " + Before);
        }
    }
    Set(UnsetColumns | UnsetRows | UnsetMadctl);
}

// What a module's driver sets to show the RAM upright on its glass (MX and
// MY as the glass is mirrored, BGR on a BGR filter); a bare controller's,
// its reset value.
uint8_t TTftController::UprightMadctl() const
{
    return uint8_t((Mount().MirrorColumns ? MX : 0) | (Mount().MirrorRows ? MY : 0) | (Mount().Bgr ? BGR : 0));
}

std::string TTftController::MadctlWhy() const
{
    return UprightMadctl() == 0 ? "its reset value" : "upright on the module's glass, as its drivers begin";
}

std::vector<TAssumedRegister> TTftController::StillAssumed() const
{
    const auto Switch = [](bool On, const char* Yes, const char* No) { return std::string(On ? Yes : No); };
    const struct {
        unsigned Bit;
        const char* Register;
        std::string Value;
        std::string Why;
    } Registers[] = {
        {UnsetMadctl, "MADCTL", MadctlText(Regs.Madctl), MadctlWhy()},
        {UnsetSleep, "sleep", Switch(Regs.Sleeping, "in (10)", "out (11)"), "as found running"},
        {UnsetDisplay, "display", Switch(Regs.DisplayOn, "on (29)", "off (28)"), "as found running"},
        {UnsetInversion, "inversion", Switch(Regs.Inversion, "on (21)", "off (20)"),
            Mount().NormallyBlack ? "as the ST7789's IPS modules are driven" : "its reset value"},
        {UnsetIdle, "idle mode", Switch(Regs.Idle, "on (39)", "off (38)"), "its reset value"},
        {UnsetMode, "mode", Switch(Regs.Partial, "partial (12)", "normal (13)"), "its reset value"},
    };
    std::vector<TAssumedRegister> Still;
    for (const auto& Register : Registers)
        if (Unset & Register.Bit)
            Still.push_back({UINT64_MAX, Register.Register, Register.Value, Register.Why});
    return Still;
}

void TTftController::PixelData(uint64_t TimeNs, uint8_t Byte)
{
    if (PixelFill == 0)
        CheckSettled(TimeNs, "pixels");
    PixelBytes[PixelFill++] = Byte;
    switch (Regs.Colmod & 7) {
    case 3:
        if (PixelFill == 3) {
            const uint8_t* P = PixelBytes;
            WritePixel(Rgb666(FromFour(P[0] >> 4), FromFour(P[0] & 15u), FromFour(P[1] >> 4)));
            WritePixel(Rgb666(FromFour(P[1] & 15u), FromFour(P[2] >> 4), FromFour(P[2] & 15u)));
            PixelFill = 0;
        }
        return;
    case 5:
        if (PixelFill == 2) {
            const unsigned Word = unsigned(PixelBytes[0]) << 8 | PixelBytes[1];
            WritePixel(Rgb666(FromFive(Word >> 11), (Word >> 5) & 63u, FromFive(Word & 31u)));
            PixelFill = 0;
        }
        return;
    default:
        if (PixelFill == 3) {
            WritePixel(Rgb666(Six(PixelBytes[0]), Six(PixelBytes[1]), Six(PixelBytes[2])));
            PixelFill = 0;
        }
        return;
    }
}

void TTftController::WritePixel(uint32_t Cell)
{
    // Pixels of a window past the RAM are lost; one that ends before it
    // starts takes none.
    if (Regs.Column < LogicalWidth() && Regs.Row < LogicalHeight() && Regs.ColumnStart <= Regs.ColumnEnd
        && Regs.RowStart <= Regs.RowEnd) {
        // The logical address to the physical cell: MV exchanges, then MX
        // and MY mirror against the RAM's own width and height.
        int Column = Regs.Madctl & MV ? Regs.Row : Regs.Column;
        int Row = Regs.Madctl & MV ? Regs.Column : Regs.Row;
        if (Regs.Madctl & MX)
            Column = RamWidth - 1 - Column;
        if (Regs.Madctl & MY)
            Row = RamHeight - 1 - Row;
        const size_t At = size_t(Row) * size_t(RamWidth) + size_t(Column);
        RamCells[At] = Cell;
        RamKnown[At] = true;
    }
    if (Regs.Column < Regs.ColumnEnd) {
        ++Regs.Column;
        return;
    }
    Regs.Column = Regs.ColumnStart;
    Regs.Row = Regs.Row < Regs.RowEnd ? uint16_t(Regs.Row + 1) : Regs.RowStart;
}

size_t TTftController::CellOnGlass(int X, int Y) const
{
    const TDisplayPanel& P = Panel();
    const int Column = P.X + (Mount().MirrorColumns ? P.Width - 1 - X : X);
    const int Row = P.Y + (Mount().MirrorRows ? P.Height - 1 - Y : Y);
    return size_t(Row) * size_t(RamWidth) + size_t(Column);
}

uint32_t TTftController::PixelShown(int X, int Y) const
{
    const size_t At = CellOnGlass(X, Y);
    const int Row = int(At / size_t(RamWidth));
    if (Regs.Sleeping || !Regs.DisplayOn)
        return 0;
    if (Regs.Partial && (Row < Regs.PartialStart || Row > Regs.PartialEnd))
        return 0;
    const uint32_t Cell = RamCells[At];
    unsigned R = Cell >> 12 & 63u, G = Cell >> 6 & 63u, B = Cell & 63u;
    // BGR sends the cell's red to the filter's third stripe: blue on an RGB
    // filter, red again on a BGR one.
    if (bool(Regs.Madctl & BGR) != Mount().Bgr)
        std::swap(R, B);
    if (Regs.Idle) {
        R &= 32u;
        G &= 32u;
        B &= 32u;
        R |= R ? 31u : 0u;
        G |= G ? 31u : 0u;
        B |= B ? 31u : 0u;
    }
    if (Regs.Inversion != Mount().NormallyBlack) {
        R = 63 - R;
        G = 63 - G;
        B = 63 - B;
    }
    const auto Eight = [](unsigned V) { return V << 2 | V >> 4; };
    return Eight(R) << 16 | Eight(G) << 8 | Eight(B);
}

uint32_t TTftController::PixelDrawn(int X, int Y) const
{
    if (!Regs.Sleeping && Regs.DisplayOn && !RamKnown[CellOnGlass(X, Y)])
        return (X + Y) % 6 == 0 ? 0x808080 : 0x202020;
    return PixelShown(X, Y);
}

std::vector<uint8_t> TTftController::RamBytes() const
{
    std::vector<uint8_t> Bytes;
    Bytes.reserve(RamCells.size() * 3);
    for (uint32_t Cell : RamCells)
        Bytes.insert(Bytes.end(), {uint8_t(Cell >> 12 & 63u), uint8_t(Cell >> 6 & 63u), uint8_t(Cell & 63u)});
    return Bytes;
}

std::string TTftController::RegistersJson() const
{
    const auto Flag = [](const char* Name, bool Value) {
        return std::string("\"") + Name + "\": " + (Value ? "true" : "false") + ", ";
    };
    const auto Pair = [](const char* Name, int A, int B) {
        return std::string("\"") + Name + "\": [" + std::to_string(A) + ", " + std::to_string(B) + "], ";
    };
    return "{" + Flag("sleeping", Regs.Sleeping) + Flag("display_on", Regs.DisplayOn)
        + Flag("inversion", Regs.Inversion) + Flag("idle", Regs.Idle) + Flag("partial", Regs.Partial)
        + "\"madctl\": " + std::to_string(Regs.Madctl) + ", \"colmod\": " + std::to_string(Regs.Colmod) + ", "
        + Pair("column_window", Regs.ColumnStart, Regs.ColumnEnd) + Pair("row_window", Regs.RowStart, Regs.RowEnd)
        + Pair("partial_rows", Regs.PartialStart, Regs.PartialEnd) + "\"column\": " + std::to_string(Regs.Column)
        + ", \"row\": " + std::to_string(Regs.Row) + "}";
}

std::vector<uint8_t> TTftController::SavedState() const
{
    std::vector<uint8_t> Bytes = RamBytes();
    for (bool Flag : {Regs.Sleeping, Regs.DisplayOn, Regs.Inversion, Regs.Idle, Regs.Partial, ResetSincePowerOn()})
        Bytes.push_back(Flag ? 1 : 0);
    Bytes.push_back(Regs.Madctl);
    Bytes.push_back(Regs.Colmod);
    for (uint16_t Word : {Regs.ColumnStart, Regs.ColumnEnd, Regs.RowStart, Regs.RowEnd, Regs.PartialStart,
             Regs.PartialEnd, Regs.Column, Regs.Row}) {
        Bytes.push_back(uint8_t(Word >> 8));
        Bytes.push_back(uint8_t(Word));
    }
    return Bytes;
}

bool TTftController::LoadState(const std::vector<uint8_t>& Bytes)
{
    const size_t Ram = RamCells.size() * 3;
    if (Bytes.size() != Ram + 6 + 2 + 16)
        return false;
    for (size_t I = 0; I < Ram + 6; ++I)
        if (Bytes[I] > (I < Ram ? 63 : 1))
            return false;
    const auto Word = [&Bytes, Ram](int I) {
        return uint16_t(Bytes[Ram + 8 + 2 * size_t(I)] << 8 | Bytes[Ram + 9 + 2 * size_t(I)]);
    };
    TRegisters Loaded;
    bool* Flags[] = {&Loaded.Sleeping, &Loaded.DisplayOn, &Loaded.Inversion, &Loaded.Idle, &Loaded.Partial};
    for (size_t I = 0; I < 5; ++I)
        *Flags[I] = Bytes[Ram + I] != 0;
    Loaded.Madctl = Bytes[Ram + 6];
    Loaded.Colmod = Bytes[Ram + 7];
    uint16_t* Words[] = {&Loaded.ColumnStart, &Loaded.ColumnEnd, &Loaded.RowStart, &Loaded.RowEnd, &Loaded.PartialStart,
        &Loaded.PartialEnd, &Loaded.Column, &Loaded.Row};
    for (int I = 0; I < 8; ++I)
        *Words[I] = Word(I);
    for (size_t I = 0; I < RamCells.size(); ++I)
        RamCells[I] = Rgb666(Bytes[3 * I], Bytes[3 * I + 1], Bytes[3 * I + 2]);
    std::fill(RamKnown.begin(), RamKnown.end(), true);
    Regs = Loaded;
    Writing = false;
    CurrentKnown = false;
    SleepOutNs = Never;
    ReadySinceNs = Never;
    SetWasReset(Bytes[Ram + 5] != 0);
    MarkChanged();
    return true;
}
