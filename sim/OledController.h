#pragma once

#include "DisplayModel.h"

#include <array>
#include <vector>

// The SSD1306 and SH1106 monochrome OLED controllers from their data sheets:
// RAM in eight pages of eight rows (128 or 132 columns), a byte's bit 0 the
// top row of its page. The SSD1306 has page, horizontal and vertical
// addressing with column and page windows, and continuous scrolling; the
// SH1106 has page addressing alone over 132 columns, its panel showing 128 of
// them. The module's glass is mounted as on the common boards: upright with
// the segments and the COM scan remapped (A1, C8), its rows wired to the COM
// pads as its COM pins configuration (DA) expects.
class TOledController final : public TDisplayModel {
public:
    static constexpr int Pages = 8;
    enum class TAddressing : uint8_t { Horizontal = 0, Vertical = 1, Page = 2 };
    enum class TScroll : uint8_t { None, Right, Left, VerticalRight, VerticalLeft };

    struct TRegisters {
        TAddressing Addressing = TAddressing::Page;
        uint8_t Column = 0;
        uint8_t Page = 0;
        uint8_t ColumnStart = 0;
        uint8_t ColumnEnd = 127;
        uint8_t PageStart = 0;
        uint8_t PageEnd = 7;
        uint8_t StartLine = 0;
        uint8_t Contrast = 0x7F;
        bool SegmentRemap = false;
        bool ComRemap = false;
        uint8_t Multiplex = 63; // ratio - 1
        uint8_t Offset = 0;
        bool Inverse = false;
        bool EntireOn = false;
        bool DisplayOn = false;
        bool ChargePump = false;
        uint8_t ClockDivide = 0x80;
        uint8_t PreCharge = 0x22;
        uint8_t ComPins = 0x12;
        // Scrolling, as set up and as activated.
        TScroll ScrollKind = TScroll::None;
        bool Scrolling = false;
        uint8_t ScrollStartPage = 0;
        uint8_t ScrollEndPage = 0;
        uint8_t ScrollInterval = 0;
        uint8_t ScrollVerticalOffset = 0;
        uint8_t ScrollAreaTop = 0;
        uint8_t ScrollAreaRows = 64;
    };

    TOledController(TDisplayController Controller, const TDisplayPanel& Panel);

    int Columns() const { return RamColumns; }
    const std::vector<uint8_t>& Ram() const { return RamCells; }
    const TRegisters& Registers() const { return Regs; }
    // The columns and rows a running scroll has moved by now.
    int ScrolledColumns() const;
    int ScrolledRows() const;

    uint32_t PixelShown(int X, int Y) const override;
    uint32_t PixelDrawn(int X, int Y) const override;
    bool GlassOn() const override { return Regs.DisplayOn && Regs.ChargePump; }
    std::vector<uint8_t> RamBytes() const override { return RamCells; }
    std::string RegistersJson() const override;
    void FindRunning() override;
    std::vector<uint8_t> SavedState() const override;
    bool LoadState(const std::vector<uint8_t>& Bytes) override;

protected:
    void ByteIn(uint64_t TimeNs, uint8_t Byte, bool Data) override;
    void HardwareReset(uint64_t TimeNs) override;
    void PowerUp(uint64_t TimeNs, unsigned Seed) override;
    void Tick(uint64_t TimeNs) override;
    std::vector<TAssumedRegister> StillAssumed() const override;

private:
    // Found running, the registers the capture has not set yet.
    enum TUnset : unsigned {
        UnsetContrast = 1,
        UnsetDisplay = 2,
        UnsetInverse = 4,
        UnsetEntireOn = 8,
        UnsetSegments = 16,
        UnsetComScan = 32,
        UnsetMultiplex = 64,
        UnsetOffset = 128,
        UnsetStartLine = 256,
        UnsetPump = 512,
        UnsetColumn = 1024,
        UnsetPage = 2048,
        UnsetComPins = 4096,
    };
    void Set(unsigned Registers) { Unset &= ~Registers; }
    bool IsSh1106() const { return Controller() == TDisplayController::Sh1106; }
    void Command(uint64_t TimeNs, uint8_t Byte);
    void Parameters(uint64_t TimeNs);
    void WriteRam(uint64_t TimeNs, uint8_t Byte);
    void Advance();
    // The RAM cell (column, row) the panel's pixel shows, or false where no
    // COM or segment drives it.
    bool CellOf(int X, int Y, int& Column, int& Row) const;
    // The COM pad that drives the glass's row Y: the one the module's own
    // set-up scans for it.
    int PadOfGlassRow(int Y) const;
    uint8_t ComPinsConfiguration() const;
    uint64_t FramePeriodNs() const;
    int ScrollSteps() const;

    const int RamColumns;
    std::vector<uint8_t> RamCells;
    std::vector<bool> RamKnown;
    TRegisters Regs;
    uint8_t Pending = 0; // a command waiting for its parameters
    size_t PendingCount = 0;
    std::vector<uint8_t> Params;
    uint64_t NowNs = 0;
    uint64_t ScrollSinceNs = 0;
    int ShownSteps = 0; // what the view last saw of a running scroll
    // Found running, the addressing mode is not known until the capture
    // sets it or shows it by setting windows.
    bool AddressingKnown = true;
    unsigned Unset = 0;
    bool SaidScrollWrite = false;
    bool SaidPastRam = false;
    bool SaidNoPump = false;
};
