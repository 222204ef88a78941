#include "OledController.h"

#include <algorithm>
#include <random>

namespace {

// Serial timing and reset pulse. SSD1306 data sheet rev 1.1, 4-wire SPI AC
// characteristics: clock cycle 100 ns; power-on sequence: RES# low at least
// 3 us. SH1106 data sheet (V0.1 and V2.3), AC characteristics, 4-wire serial
// interface: tSCYC 250 ns at VDD1 2.4-3.5 V, 500 ns below 2.4 V. The 2 MHz a
// Linux driver's commit cites is the low-supply column; modules run VDD1
// from their 3.3 V regulator, so the 2.4-3.5 V column is the one followed.
// RES low 10 us, as its power-on sequence asks at any supply. [The SH1106's
// rows are read from two transcriptions of the data sheet, not its PDF.]
TDisplayModel::TTiming TimingOf(TDisplayController Controller)
{
    if (Controller == TDisplayController::Sh1106)
        return {250, 10'000};
    return {100, 3'000};
}

// Frames between scroll steps, by the interval setting (SSD1306, 26h/27h).
constexpr int IntervalFrames[8] = {5, 64, 128, 256, 3, 4, 25, 2};

// The SSD1306's oscillator by its frequency setting, D5h A[7:4]. Rev 1.1
// section 13 (DC characteristics): 370 kHz typical (333 to 407) at the reset
// setting 1000b. The other settings' frequencies are a curve in rev 1.5
// (figure 10-7) not read here; they are taken as 5 % of it a step, the steps
// the SH1106's D5h table gives its own oscillator (-25 % .. +50 %).
// [unconfirmed for every setting but 1000b]
double Ssd1306OscillatorHz(int Setting)
{
    return 370e3 * (1.0 + 0.05 * (Setting - 8));
}

// SSD1306 rev 1.1 section 10.1.18, table 10-3: which pad a COM output leaves
// by, by the COM pins configuration. Sequential: COM0-31 along one side's
// pads, COM32-63 along the other's; alternative: the even COMs along one
// side, the odd along the other; the left/right remap exchanges the sides.
constexpr uint8_t ComAlternative = 0x10, ComLeftRight = 0x20;

int PadOfCom(int Com, uint8_t ComPins)
{
    const bool Alternative = ComPins & ComAlternative;
    const int Side = (Alternative ? Com % 2 : Com / 32) ^ ((ComPins & ComLeftRight) ? 1 : 0);
    return Side * 32 + (Alternative ? Com / 2 : Com % 32);
}

int ComOfPad(int Pad, uint8_t ComPins)
{
    const int Side = Pad / 32 ^ ((ComPins & ComLeftRight) ? 1 : 0);
    return (ComPins & ComAlternative) ? Pad % 32 * 2 + Side : Side * 32 + Pad % 32;
}

const uint32_t Lit = 0xE6F2FF;

// Scales each colour channel by Level and rounds to nearest. PixelShown passes 0.3 to 1, so a
// channel cannot overflow into its neighbour; at 0.65, 0xE6 (230) becomes 150.
uint32_t Dimmed(uint32_t Colour, double Level)
{
    const auto Channel = [&](int Shift) { return uint32_t(((Colour >> Shift) & 0xFF) * Level + 0.5) << Shift; };
    return Channel(16) | Channel(8) | Channel(0);
}

const char* AddressingName(TOledController::TAddressing Mode)
{
    switch (Mode) {
    case TOledController::TAddressing::Horizontal:
        return "horizontal";
    case TOledController::TAddressing::Vertical:
        return "vertical";
    case TOledController::TAddressing::Page:
        break;
    }
    return "page";
}

std::string Hex(uint8_t Byte)
{
    static const char Digits[] = "0123456789ABCDEF";
    return {Digits[Byte >> 4], Digits[Byte & 15]};
}

std::string Flag(bool Value)
{
    return Value ? "true" : "false";
}

} // namespace

// RamCells and RamKnown are sized from members initialised before them, so the declaration order
// in the class matters. PowerOn is called in this body because virtual calls made while the base
// class is being constructed would not reach the overrides here.
TOledController::TOledController(TDisplayController Controller, const TDisplayPanel& Panel)
    : TDisplayModel(Controller, Panel, TimingOf(Controller))
    , RamColumns(DisplayControllerFacts(Controller).RamColumns)
    , RamCells(size_t(RamColumns) * Pages)
    , RamKnown(RamCells.size(), true)
{
    PowerOn(0);
}

// Fills the RAM with noise that depends only on the seed and the column count, so the same seed
// gives the same picture again. The noise counts as known content, unlike the RAM of a display
// found running. Registers are not touched here.
void TOledController::PowerUp(uint64_t TimeNs, unsigned Seed)
{
    std::mt19937 Noise(Seed * 7919u + unsigned(RamColumns));
    for (uint8_t& Byte : RamCells)
        Byte = static_cast<uint8_t>(Noise());
    std::fill(RamKnown.begin(), RamKnown.end(), true);
    NowNs = TimeNs;
}

// RAM survives a reset.
void TOledController::HardwareReset(uint64_t TimeNs)
{
    Regs = TRegisters{};
    Regs.ColumnEnd = uint8_t(RamColumns - 1);
    Regs.Contrast = IsSh1106() ? 0x80 : 0x7F;
    // SH1106 V2.3, D5h: divide 1 at the oscillator's own setting 0101b.
    Regs.ClockDivide = IsSh1106() ? 0x50 : 0x80;
    // The SH1106's DC-DC converter is on after reset (AD 8B).
    Regs.ChargePump = IsSh1106();
    Pending = 0;
    PendingCount = 0;
    Params.clear();
    NowNs = TimeNs;
    AddressingKnown = true;
    Unset = 0;
    SaidScrollWrite = false;
    SaidPastRam = false;
    SaidNoPump = false;
    MarkChanged();
}

void TOledController::FindRunning()
{
    HardwareReset(NowNs);
    Regs.DisplayOn = true;
    Regs.ChargePump = true;
    Regs.SegmentRemap = true;
    Regs.ComRemap = true;
    Regs.Multiplex = uint8_t(Panel().Y + Panel().Height - 1);
    Regs.ComPins = OledComPins(Panel());
    AddressingKnown = IsSh1106();
    Unset = 8191;
    ForgetAssumptions();
    std::fill(RamKnown.begin(), RamKnown.end(), false);
    SetWasReset(true);
    MarkChanged();
}

void TOledController::ByteIn(uint64_t TimeNs, uint8_t Byte, bool Data)
{
    NowNs = TimeNs;
    if (Data) {
        WriteRam(TimeNs, Byte);
        return;
    }
    // Zero can mean that nothing is pending because command 00 takes no parameters. Data bytes are
    // handled above without touching Pending, so they may come between a command and its
    // parameters.
    if (Pending != 0) {
        Params.push_back(Byte);
        if (Params.size() == PendingCount)
            Parameters(TimeNs);
        return;
    }
    Command(TimeNs, Byte);
}

void TOledController::WriteRam(uint64_t TimeNs, uint8_t Byte)
{
    if (Regs.Scrolling)
        SayOnce(TimeNs, SaidScrollWrite,
            std::string("RAM written while scrolling: a real ") + Title()
                + " may corrupt it (deactivate scrolling with 2E first)");
    // The SH1106's column address reaches 255 by its two nibbles; past 131
    // there is no RAM to take the byte.
    if (Regs.Column >= RamColumns) {
        SayOnce(TimeNs, SaidPastRam,
            "data at column " + std::to_string(Regs.Column) + " ignored, past the " + Title() + "'s "
                + std::to_string(RamColumns) + " columns");
    } else {
        const std::string Before = "its reset value: the capture writes RAM before setting it";
        if (Unset & UnsetPage)
            Assume(TimeNs, "page address", std::to_string(Regs.Page), Before);
        if (Unset & UnsetColumn)
            Assume(TimeNs, "column address", std::to_string(Regs.Column), Before);
        Set(UnsetColumn | UnsetPage);
        const size_t At = size_t(Regs.Page) * size_t(RamColumns) + Regs.Column;
        RamCells[At] = Byte;
        RamKnown[At] = true;
    }
    Advance();
}

// SSD1306 rev 1.1, command 20h (addressing modes): each mode wraps the column pointer to the window's
// start. The SH1106's wrap past column 131 to 0 is not confirmed against a
// second source.
void TOledController::Advance()
{
    if (IsSh1106()) {
        Regs.Column = Regs.Column + 1 >= RamColumns ? 0 : uint8_t(Regs.Column + 1);
        return;
    }
    // Steps a pointer within its window and tells whether it wrapped. A pointer already beyond End
    // runs on to 127 before it returns to Start: with a window of 10..20, column 30 climbs to 127
    // and then goes to 10.
    const auto Next = [](uint8_t& Value, uint8_t Start, uint8_t End) {
        const bool Wrapped = Value == End || Value >= 127;
        Value = Wrapped ? Start : uint8_t(Value + 1);
        return Wrapped;
    };
    switch (Regs.Addressing) {
    case TAddressing::Page:
        Next(Regs.Column, Regs.ColumnStart, Regs.ColumnEnd);
        break;
    case TAddressing::Horizontal:
        // The page moves only when the column wraps. With full windows, the byte after column 127
        // of page 7 lands at column 0 of page 0.
        if (Next(Regs.Column, Regs.ColumnStart, Regs.ColumnEnd))
            Regs.Page = Regs.Page == Regs.PageEnd || Regs.Page >= 7 ? Regs.PageStart : uint8_t(Regs.Page + 1);
        break;
    case TAddressing::Vertical:
        // The reverse of horizontal: the page moves with each byte, and the column only when the
        // page wraps.
        if (Regs.Page == Regs.PageEnd || Regs.Page >= 7) {
            Regs.Page = Regs.PageStart;
            Next(Regs.Column, Regs.ColumnStart, Regs.ColumnEnd);
        } else {
            ++Regs.Page;
        }
        break;
    }
}

// The commands each chip knows (SSD1306 rev 1.1 section 9, SH1106 V2.3
// section "Commands"), with the parameter bytes that follow them.
void TOledController::Command(uint64_t TimeNs, uint8_t Byte)
{
    const auto Expect = [this, Byte](size_t Count) {
        Pending = Byte;
        PendingCount = Count;
        Params.clear();
    };
    if (Byte < 0x10) {
        Regs.Column = uint8_t((Regs.Column & 0xF0) | Byte);
        Set(UnsetColumn);
        return;
    }
    // SSD1306 rev 1.1: 10h-17h; SH1106 V2.3: 10h-1Fh.
    if (Byte < (IsSh1106() ? 0x20 : 0x18)) {
        Regs.Column = uint8_t((Byte & 0x0F) << 4 | (Regs.Column & 0x0F));
        Set(UnsetColumn);
        return;
    }
    if (Byte >= 0x40 && Byte < 0x80) {
        Regs.StartLine = Byte & 0x3F;
        Set(UnsetStartLine);
        return;
    }
    if (Byte >= 0xB0 && Byte < 0xB8) {
        Regs.Page = Byte & 0x07;
        Set(UnsetPage);
        return;
    }
    if ((Byte & 0xF0) == 0xC0 && (IsSh1106() || (Byte & 0x07) == 0)) {
        Regs.ComRemap = Byte & 0x08;
        Set(UnsetComScan);
        return;
    }
    switch (Byte) {
    case 0x81:
    case 0xA8:
    case 0xD3:
    case 0xD5:
    case 0xD9:
    case 0xDA:
    case 0xDB:
        Expect(1);
        return;
    case 0xA0:
    case 0xA1:
        Regs.SegmentRemap = Byte & 1;
        Set(UnsetSegments);
        return;
    case 0xA4:
    case 0xA5:
        Regs.EntireOn = Byte & 1;
        Set(UnsetEntireOn);
        return;
    case 0xA6:
    case 0xA7:
        Regs.Inverse = Byte & 1;
        Set(UnsetInverse);
        return;
    case 0xAE:
    case 0xAF:
        Regs.DisplayOn = Byte & 1;
        Set(UnsetDisplay);
        return;
    case 0xE3:
        return;
    default:
        break;
    }
    if (IsSh1106()) {
        if (Byte >= 0x30 && Byte <= 0x33)
            return; // pump voltage
        if (Byte == 0xAD) {
            Expect(1);
            return;
        }
        if (Byte == 0xE0 || Byte == 0xEE)
            return; // read-modify-write and its end: reads are not wired
    } else {
        switch (Byte) {
        case 0x20:
        case 0x8D:
            Expect(1);
            return;
        case 0x21:
        case 0x22:
        case 0xA3:
            Expect(2);
            return;
        case 0x26:
        case 0x27:
            Expect(6);
            return;
        case 0x29:
        case 0x2A:
            Expect(5);
            return;
        case 0x2E:
            if (Regs.Scrolling) {
                // The chip leaves its RAM where the scroll had moved it.
                std::vector<uint8_t> Moved(RamCells.size());
                for (int Column = 0; Column < RamColumns; ++Column)
                    for (int Row = 0; Row < Pages * 8; ++Row) {
                        int From = Column, FromRow = Row;
                        if (Regs.ScrollKind != TScroll::None && Row / 8 >= Regs.ScrollStartPage
                            && Row / 8 <= Regs.ScrollEndPage)
                            From = (Column - ScrolledColumns() + 4 * RamColumns) % RamColumns;
                        if (Row >= Regs.ScrollAreaTop && Row < Regs.ScrollAreaTop + Regs.ScrollAreaRows)
                            FromRow = Regs.ScrollAreaTop
                                + (Row - Regs.ScrollAreaTop + ScrolledRows()) % std::max(1, int(Regs.ScrollAreaRows));
                        if ((RamCells[size_t(FromRow / 8) * size_t(RamColumns) + size_t(From)] >> (FromRow % 8)) & 1)
                            Moved[size_t(Row / 8) * size_t(RamColumns) + size_t(Column)] |= uint8_t(1u << (Row % 8));
                    }
                RamCells = Moved;
            }
            Regs.Scrolling = false;
            return;
        case 0x2F:
            if (Regs.ScrollKind == TScroll::None) {
                Report(TimeNs, "scrolling activated (2F) before any scroll was set up (26, 27, 29 or 2A)");
                return;
            }
            Regs.Scrolling = true;
            ScrollSinceNs = TimeNs;
            ShownSteps = 0;
            SaidScrollWrite = false;
            return;
        default:
            break;
        }
    }
    Report(TimeNs, "unknown command " + Hex(Byte) + " ignored: the " + Title() + " has none");
}

void TOledController::Parameters(uint64_t TimeNs)
{
    const uint8_t Command = Pending;
    Pending = 0;
    const auto& P = Params;
    if ((Command == 0x21 || Command == 0x22) && !AddressingKnown) {
        Regs.Addressing = TAddressing::Horizontal;
        SayTaken(TimeNs, "addressing taken as horizontal: the capture sets a window before any mode");
    }
    if (Command >= 0x20 && Command <= 0x22)
        AddressingKnown = true;
    switch (Command) {
    case 0x20:
        if ((P[0] & 3) == 3)
            Report(TimeNs, "addressing mode 20 " + Hex(P[0]) + " is none: the mode stays");
        else
            Regs.Addressing = static_cast<TAddressing>(P[0] & 3);
        return;
    case 0x21:
    case 0x22: {
        const bool Columns = Command == 0x21;
        const uint8_t Mask = Columns ? 0x7F : 0x07;
        uint8_t& Start = Columns ? Regs.ColumnStart : Regs.PageStart;
        uint8_t& End = Columns ? Regs.ColumnEnd : Regs.PageEnd;
        Start = P[0] & Mask;
        End = P[1] & Mask;
        (Columns ? Regs.Column : Regs.Page) = Start;
        Set(Columns ? UnsetColumn : UnsetPage);
        if (Start > End)
            Report(TimeNs,
                std::string(Columns ? "column" : "page") + " window " + std::to_string(Start) + ".."
                    + std::to_string(End) + " ends before it starts");
        return;
    }
    case 0x26:
    case 0x27:
    case 0x29:
    case 0x2A:
        if (Regs.Scrolling)
            Report(TimeNs, "scroll set up while scrolling: a real SSD1306 may corrupt its RAM (2E first)");
        Regs.ScrollKind = Command == 0x26 ? TScroll::Right
            : Command == 0x27             ? TScroll::Left
            : Command == 0x29             ? TScroll::VerticalRight
                                          : TScroll::VerticalLeft;
        Regs.ScrollStartPage = P[1] & 7;
        Regs.ScrollInterval = P[2] & 7;
        Regs.ScrollEndPage = P[3] & 7;
        Regs.ScrollVerticalOffset = Command >= 0x29 ? P[4] & 0x3F : 0;
        if (Regs.ScrollEndPage < Regs.ScrollStartPage)
            Report(TimeNs,
                "scroll pages " + std::to_string(Regs.ScrollStartPage) + ".." + std::to_string(Regs.ScrollEndPage)
                    + " end before they start");
        return;
    case 0xA3:
        Regs.ScrollAreaTop = P[0] & 0x3F;
        Regs.ScrollAreaRows = P[1] & 0x7F;
        if (Regs.ScrollAreaTop + Regs.ScrollAreaRows > 64)
            Report(TimeNs, "vertical scroll area past row 63");
        return;
    case 0x81:
        Regs.Contrast = P[0];
        Set(UnsetContrast);
        return;
    case 0x8D:
    case 0xAD:
        Regs.ChargePump = P[0] & (Command == 0x8D ? 0x04 : 0x01);
        Set(UnsetPump);
        return;
    case 0xA8:
        // SSD1306 rev 1.1, A8h: 16MUX to 64MUX; SH1106 V2.3, A8h: 1 to 64.
        if (!IsSh1106() && (P[0] & 0x3F) < 15)
            Report(TimeNs,
                "multiplex ratio " + std::to_string((P[0] & 0x3F) + 1) + " refused: the " + Title()
                    + " takes 16 to 64");
        else
            Regs.Multiplex = P[0] & 0x3F;
        Set(UnsetMultiplex);
        return;
    case 0xD3:
        Regs.Offset = P[0] & 0x3F;
        Set(UnsetOffset);
        return;
    case 0xD5:
        Regs.ClockDivide = P[0];
        return;
    case 0xD9:
        // SSD1306 rev 1.1, D9h; SH1106 V2.3, D9h: each phase 1 to 15 DCLKs,
        // 0 an invalid entry.
        if ((P[0] & 0x0F) == 0 || (P[0] & 0xF0) == 0)
            Report(TimeNs, "pre-charge D9 " + Hex(P[0]) + " ignored: a phase of 0 clocks is an invalid entry");
        else
            Regs.PreCharge = P[0];
        return;
    case 0xDA:
        Regs.ComPins = P[0];
        Set(UnsetComPins);
        return;
    default:
        return; // DB: VCOMH, which the glass does not show
    }
}

std::vector<TAssumedRegister> TOledController::StillAssumed() const
{
    const auto Switch = [](bool On, const char* Yes, const char* No) { return std::string(On ? Yes : No); };
    const std::string Found = "as found running", Reset = "its reset value", Mounted = "as the module is mounted";
    const struct {
        unsigned Bit;
        const char* Register;
        std::string Value;
        const std::string& Why;
    } Registers[] = {
        {UnsetContrast, "contrast", Hex(Regs.Contrast), Reset},
        {UnsetDisplay, "display", Switch(Regs.DisplayOn, "on (AF)", "off (AE)"), Found},
        {UnsetPump, "charge pump", Switch(Regs.ChargePump, "on", "off"), Found},
        {UnsetInverse, "inverse", Switch(Regs.Inverse, "on (A7)", "off (A6)"), Reset},
        {UnsetEntireOn, "entire display", Switch(Regs.EntireOn, "all lit (A5)", "following RAM (A4)"), Reset},
        {UnsetSegments, "segment remap", Switch(Regs.SegmentRemap, "A1", "A0"), Mounted},
        {UnsetComScan, "COM scan", Switch(Regs.ComRemap, "remapped (C8)", "normal (C0)"), Mounted},
        {UnsetComPins, "COM pins",
            Switch(Regs.ComPins & ComAlternative, "alternative (DA ", "sequential (DA ") + Hex(Regs.ComPins) + ")",
            Mounted},
        {UnsetMultiplex, "multiplex ratio", std::to_string(Regs.Multiplex + 1), "the panel's rows"},
        {UnsetOffset, "display offset", std::to_string(Regs.Offset), Reset},
        {UnsetStartLine, "start line", std::to_string(Regs.StartLine), Reset},
    };
    std::vector<TAssumedRegister> Still;
    for (const auto& Register : Registers)
        if (Unset & Register.Bit)
            Still.push_back({UINT64_MAX, Register.Register, Register.Value, Register.Why});
    return Still;
}

// SSD1306 rev 1.1 section 8.3: F_frm = Fosc / (D x K x mux), D the divide
// ratio (D5h A[3:0] + 1), K the DCLKs a row: phase 1 + phase 2 (D9h) + 50.
uint64_t TOledController::FramePeriodNs() const
{
    const int Divide = (Regs.ClockDivide & 0x0F) + 1;
    const int ClocksPerRow = (Regs.PreCharge & 0x0F) + (Regs.PreCharge >> 4) + 50;
    return uint64_t(
        Divide * ClocksPerRow * (Regs.Multiplex + 1) * 1e9 / Ssd1306OscillatorHz(Regs.ClockDivide >> 4) + 0.5);
}

// Whole steps since activation. Interval setting 7 means 2 frames a step, so at the reset frame
// period 100 ms hold 10 full frames and give 5 steps.
int TOledController::ScrollSteps() const
{
    // The time test keeps the unsigned subtraction below from wrapping round.
    if (!Regs.Scrolling || NowNs < ScrollSinceNs)
        return 0;
    const uint64_t Frames = (NowNs - ScrollSinceNs) / FramePeriodNs();
    // 8192 is a multiple of 128, so the count starting over does not make a 128-column scroll
    // jump.
    return int(Frames / uint64_t(IntervalFrames[Regs.ScrollInterval]) % 8192);
}

// Signed: positive to the right, negative to the left, and smaller than RamColumns either way.
// Callers subtract it from a column to find which cell is shown there.
int TOledController::ScrolledColumns() const
{
    const int Steps = ScrollSteps() % RamColumns;
    const bool Left = Regs.ScrollKind == TScroll::Left || Regs.ScrollKind == TScroll::VerticalLeft;
    return Left ? -Steps : Steps;
}

int TOledController::ScrolledRows() const
{
    if (Regs.ScrollKind != TScroll::VerticalRight && Regs.ScrollKind != TScroll::VerticalLeft)
        return 0;
    // Widened before multiplying; std::max avoids a division by zero when the scroll area has no
    // rows.
    return int(int64_t(ScrollSteps()) * Regs.ScrollVerticalOffset % std::max(1, int(Regs.ScrollAreaRows)));
}

void TOledController::Tick(uint64_t TimeNs)
{
    // An earlier time is ignored, so a tick never takes a scroll backwards.
    if (TimeNs < NowNs)
        return;
    // Set before ScrollSteps is called, which measures up to NowNs.
    NowNs = TimeNs;
    if (!Regs.Scrolling)
        return;
    const int Steps = ScrollSteps();
    // The view is marked only when a step has been made, not on each tick.
    if (Steps != ShownSteps) {
        ShownSteps = Steps;
        MarkChanged();
    }
}

// The SH1106's DAh has no left/right remap bit.
uint8_t TOledController::ComPinsConfiguration() const
{
    return IsSh1106() ? Regs.ComPins & ComAlternative : Regs.ComPins;
}

// The module scans its rows top down with C8 over as many COMs as it has rows
// down to its last, through the COM pins configuration it is wired for.
int TOledController::PadOfGlassRow(int Y) const
{
    return PadOfCom(Panel().Y + Panel().Height - 1 - Y, OledComPins(Panel()));
}

bool TOledController::CellOf(int X, int Y, int& Column, int& Row) const
{
    const int Segment = RamColumns - 1 - (Panel().X + X);
    Column = Regs.SegmentRemap ? RamColumns - 1 - Segment : Segment;
    // C8 scans from COM[N-1] to COM0, N the multiplex ratio.
    const int Com = ComOfPad(PadOfGlassRow(Y), ComPinsConfiguration());
    const int Scanned = Regs.Multiplex + 1;
    const int DisplayLine = Regs.ComRemap ? Scanned - 1 - Com : Com;
    if (DisplayLine < 0 || DisplayLine >= Scanned)
        return false;
    Row = (DisplayLine + Regs.StartLine + Regs.Offset) % 64;
    if (Regs.Scrolling) {
        if (Row / 8 >= Regs.ScrollStartPage && Row / 8 <= Regs.ScrollEndPage)
            Column = ((Column - ScrolledColumns()) % RamColumns + RamColumns) % RamColumns;
        if (Row >= Regs.ScrollAreaTop && Row < Regs.ScrollAreaTop + Regs.ScrollAreaRows)
            Row = Regs.ScrollAreaTop + (Row - Regs.ScrollAreaTop + ScrolledRows()) % Regs.ScrollAreaRows;
    }
    return true;
}

uint32_t TOledController::PixelShown(int X, int Y) const
{
    // Modules light the panel from the charge pump; without it nothing shows.
    if (!Regs.DisplayOn || !Regs.ChargePump)
        return 0;
    // Even contrast 0 leaves 30 percent brightness; the SSD1306's reset value 7F gives about 65
    // percent.
    const double Level = 0.3 + 0.7 * Regs.Contrast / 255.0;
    if (Regs.EntireOn)
        return Dimmed(Lit, Level);
    int Column = 0, Row = 0;
    if (!CellOf(X, Y, Column, Row))
        return 0;
    const bool Bit = (RamCells[size_t(Row / 8) * size_t(RamColumns) + size_t(Column)] >> (Row % 8)) & 1;
    // Inversion swaps which bit value lights the pixel and leaves the RAM alone. Pixels that no
    // row drives returned dark above, inverted or not.
    return Bit != Regs.Inverse ? Dimmed(Lit, Level) : 0;
}

// As PixelShown, but cells whose content was never seen get a sparse grey diagonal pattern. That
// applies only while the RAM decides the picture, so a dark display or one forced entirely on is
// drawn as usual.
uint32_t TOledController::PixelDrawn(int X, int Y) const
{
    int Column = 0, Row = 0;
    if (Regs.DisplayOn && Regs.ChargePump && !Regs.EntireOn && CellOf(X, Y, Column, Row)
        && !RamKnown[size_t(Row / 8) * size_t(RamColumns) + size_t(Column)])
        return (X + Y) % 4 == 0 ? 0x606060 : 0;
    return PixelShown(X, Y);
}

std::string TOledController::RegistersJson() const
{
    // Both helpers end with a comma, so the last field, display_on, is written out by hand without
    // one.
    const auto Number
        = [](const char* Name, int Value) { return std::string("\"") + Name + "\": " + std::to_string(Value) + ", "; };
    const auto Boolean
        = [](const char* Name, bool Value) { return std::string("\"") + Name + "\": " + Flag(Value) + ", "; };
    return std::string("{\"addressing\": \"") + AddressingName(Regs.Addressing) + "\", " + Number("column", Regs.Column)
        + Number("page", Regs.Page) + "\"column_window\": [" + std::to_string(Regs.ColumnStart) + ", "
        + std::to_string(Regs.ColumnEnd) + "], \"page_window\": [" + std::to_string(Regs.PageStart) + ", "
        + std::to_string(Regs.PageEnd) + "], " + Number("start_line", Regs.StartLine)
        + Number("contrast", Regs.Contrast) + Boolean("segment_remap", Regs.SegmentRemap)
        + Boolean("com_remap", Regs.ComRemap) + Number("multiplex_ratio", Regs.Multiplex + 1)
        + Number("display_offset", Regs.Offset) + Boolean("inverse", Regs.Inverse) + Boolean("entire_on", Regs.EntireOn)
        + Boolean("charge_pump", Regs.ChargePump) + Boolean("scrolling", Regs.Scrolling)
        + "\"display_on\": " + Flag(Regs.DisplayOn) + "}";
}

// The registers as bytes, each with the most it may hold.
namespace {
template <typename TVisit> void EachRegister(TOledController::TRegisters& R, TVisit Visit)
{
    Visit(reinterpret_cast<uint8_t&>(R.Addressing), 2);
    // The SH1106's column address reaches 255 by its nibbles.
    Visit(R.Column, 255);
    for (uint8_t* Byte : {&R.Page, &R.ColumnStart, &R.ColumnEnd})
        Visit(*Byte, 131);
    for (uint8_t* Byte : {&R.PageStart, &R.PageEnd, &R.ScrollStartPage, &R.ScrollEndPage, &R.ScrollInterval})
        Visit(*Byte, 7);
    for (uint8_t* Byte : {&R.StartLine, &R.Multiplex, &R.Offset, &R.ScrollVerticalOffset, &R.ScrollAreaTop})
        Visit(*Byte, 63);
    Visit(R.ScrollAreaRows, 127);
    for (uint8_t* Byte : {&R.Contrast, &R.ClockDivide, &R.ComPins})
        Visit(*Byte, 255);
    Visit(reinterpret_cast<uint8_t&>(R.ScrollKind), 4);
}
template <typename TVisit> void EachFlag(TOledController::TRegisters& R, TVisit Visit)
{
    for (bool* Flag :
        {&R.SegmentRemap, &R.ComRemap, &R.Inverse, &R.EntireOn, &R.DisplayOn, &R.ChargePump, &R.Scrolling})
        Visit(*Flag);
}
} // namespace

std::vector<uint8_t> TOledController::SavedState() const
{
    std::vector<uint8_t> Bytes = RamCells;
    TRegisters Copy = Regs;
    EachRegister(Copy, [&Bytes](uint8_t& Byte, int) { Bytes.push_back(Byte); });
    EachFlag(Copy, [&Bytes](bool& Flag) { Bytes.push_back(Flag ? 1 : 0); });
    Bytes.push_back(ResetSincePowerOn() ? 1 : 0);
    // Added last, so that a state saved before it still loads.
    Bytes.push_back(Regs.PreCharge);
    return Bytes;
}

bool TOledController::LoadState(const std::vector<uint8_t>& Bytes)
{
    TRegisters Loaded;
    size_t At = RamCells.size();
    size_t Count = 0;
    EachRegister(Loaded, [&Count](uint8_t&, int) { ++Count; });
    EachFlag(Loaded, [&Count](bool&) { ++Count; });
    // A state saved before the pre-charge was kept lacks its byte: its
    // reset value then.
    const size_t Reset = At + Count;
    if (Bytes.size() != Reset + 1 && Bytes.size() != Reset + 2)
        return false;
    if (Bytes.size() == Reset + 2) {
        Loaded.PreCharge = Bytes.back();
        if ((Loaded.PreCharge & 0x0F) == 0 || (Loaded.PreCharge & 0xF0) == 0)
            return false;
    }
    bool Fits = true;
    EachRegister(Loaded, [&](uint8_t& Byte, int Most) {
        Fits = Fits && Bytes[At] <= Most;
        Byte = Bytes[At++];
    });
    EachFlag(Loaded, [&](bool& Flag) {
        Fits = Fits && Bytes[At] <= 1;
        Flag = Bytes[At++] != 0;
    });
    if (!Fits || Bytes[At] > 1 || (Loaded.Column >= RamColumns && !IsSh1106()) || Loaded.ColumnStart >= RamColumns
        || Loaded.ColumnEnd >= RamColumns)
        return false;
    std::copy_n(Bytes.begin(), RamCells.size(), RamCells.begin());
    std::fill(RamKnown.begin(), RamKnown.end(), true);
    Regs = Loaded;
    // A scroll kept between runs starts again from where it stood.
    ScrollSinceNs = NowNs;
    Pending = 0;
    SetWasReset(Bytes[At] != 0);
    MarkChanged();
    return true;
}
