#pragma once

#include "DisplayModel.h"

#include <vector>

// The ST7735, ST7789 and ILI9341 colour TFT controllers from their data
// sheets: the MIPI command set they share (sleep, inversion, display on/off,
// normal and partial modes, CASET/RASET/RAMWR, MADCTL, COLMOD) over an
// 18-bit RAM, each with its own power, frame-rate and gamma commands taken.
// The panel may be smaller than the RAM at an offset; a module's glass is
// drawn as it is mounted (mirrored, its filter, normally black IPS glass
// that shows colours inverted unless INVON is set) over the RAM its
// resolution mode gives; a bare controller's as the data sheet draws it.
class TTftController final : public TDisplayModel {
public:
    struct TRegisters {
        bool Sleeping = true;
        bool DisplayOn = false;
        bool Inversion = false;
        bool Idle = false;
        bool Partial = false;
        uint8_t Madctl = 0;
        uint8_t Colmod = 0x66;
        uint16_t ColumnStart = 0, ColumnEnd = 0, RowStart = 0, RowEnd = 0;
        uint16_t PartialStart = 0, PartialEnd = 0;
        uint16_t Column = 0, Row = 0;
    };
    // MADCTL's bits.
    static constexpr uint8_t MY = 0x80, MX = 0x40, MV = 0x20, ML = 0x10, BGR = 0x08;

    TTftController(TDisplayController Controller, const TDisplayPanel& Panel,
        const std::optional<TDisplayMount>& Mount = std::nullopt);

    const TRegisters& Registers() const { return Regs; }
    // The 18-bit cell at a physical RAM column and row (R6 << 12 | G6 << 6 | B6).
    uint32_t Cell(int Column, int Row) const { return RamCells[size_t(Row) * size_t(RamWidth) + size_t(Column)]; }

    uint32_t PixelShown(int X, int Y) const override;
    uint32_t PixelDrawn(int X, int Y) const override;
    bool GlassOn() const override { return !Regs.Sleeping && Regs.DisplayOn; }
    std::vector<uint8_t> RamBytes() const override;
    std::string RegistersJson() const override;
    void FindRunning() override;
    std::vector<uint8_t> SavedState() const override;
    bool LoadState(const std::vector<uint8_t>& Bytes) override;

protected:
    void ByteIn(uint64_t TimeNs, uint8_t Byte, bool Data) override;
    void HardwareReset(uint64_t TimeNs) override;
    void PowerUp(uint64_t TimeNs, unsigned Seed) override;
    std::vector<TAssumedRegister> StillAssumed() const override;

private:
    // Found running, the registers the capture has not set yet.
    enum TUnset : unsigned {
        UnsetMadctl = 1,
        UnsetColumns = 2,
        UnsetRows = 4,
        UnsetSleep = 8,
        UnsetDisplay = 16,
        UnsetInversion = 32,
        UnsetIdle = 64,
        UnsetMode = 128,
    };
    void Set(unsigned Registers) { Unset &= ~Registers; }
    void AssumeForPixels(uint64_t TimeNs);
    uint8_t UprightMadctl() const;
    std::string MadctlWhy() const;
    bool WindowOnGlass(uint8_t Madctl) const;
    // The RAM cell glass pixel (X, Y) shows, as the glass is mounted.
    size_t CellOnGlass(int X, int Y) const;
    bool Knows(uint8_t Command) const;
    void Command(uint64_t TimeNs, uint8_t Byte);
    void Parameter(uint64_t TimeNs, uint8_t Byte);
    uint64_t LastResetNs() const;
    void CheckSettled(uint64_t TimeNs, const std::string& What);
    void StartWrite(uint64_t TimeNs, bool Continue);
    void PixelData(uint64_t TimeNs, uint8_t Byte);
    void WritePixel(uint32_t Cell);
    int LogicalWidth() const { return Regs.Madctl & MV ? RamHeight : RamWidth; }
    int LogicalHeight() const { return Regs.Madctl & MV ? RamWidth : RamHeight; }

    const int RamWidth;
    const int RamHeight;
    std::vector<uint32_t> RamCells;
    std::vector<bool> RamKnown;
    TRegisters Regs;
    uint8_t Current = 0; // the command whose parameters or pixels come now
    bool CurrentKnown = false;
    std::vector<uint8_t> Params;
    bool Writing = false;
    uint8_t PixelBytes[3] = {};
    unsigned PixelFill = 0;
    uint64_t ReadySinceNs = UINT64_MAX; // reset or software reset ended
    uint64_t SleepOutNs = UINT64_MAX;
    // Found running, the pixel format is not known until the capture sets it.
    bool FormatKnown = true;
    unsigned Unset = 0;
    bool SaidReady = false;
    bool SaidSettled = false;
};
