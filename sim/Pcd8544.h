#pragma once

#include "DeviceModel.h"

#include <array>
#include <cstdint>
#include <vector>

// The PCD8544 controller of the 84 x 48 LCD as seen from its serial bus:
// bytes clocked MSB first on the rising edge while SCE is low, D/C taken
// with the eighth bit, a partial byte dropped when SCE rises, the interface
// held while RES is low. From power-on the RAM holds noise and every byte is
// ignored until a reset pulse long enough for the chip has ended. Clocks it
// cannot take, held in reset or never reset, and levels held shorter than its
// serial timing asks, are said.
class TPcd8544 final : public TDeviceModel {
public:
    static constexpr int Columns = 84;
    static constexpr int Banks = 6;
    enum class TDisplayMode { Blank, Normal, AllOn, Inverse };

    TPcd8544();

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    void Connected(uint64_t TimeNs, uint8_t Outputs) override;
    void TimePassed(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;

    // Display RAM, bank by bank, bit 0 the top row of a bank.
    const std::array<uint8_t, Columns * Banks>& Ram() const { return State.Ram; }
    bool ResetSincePowerOn() const { return WasReset; }
    bool PowerDown() const { return State.PowerDown; }
    bool VerticalAddressing() const { return State.VerticalAddressing; }
    bool ExtendedInstructions() const { return State.ExtendedInstructions; }
    TDisplayMode DisplayMode() const { return State.DisplayMode; }
    uint8_t X() const { return State.X; }
    uint8_t Y() const { return State.Y; }
    uint8_t Vop() const { return State.Vop; }
    uint8_t TemperatureCoefficient() const { return State.TemperatureCoefficient; }
    uint8_t Bias() const { return State.Bias; }

    // Whether pixel (x, y) shows dark, as the panel would show it.
    bool PixelShown(int PixelX, int PixelY) const;
    // As the bench draws it: a pixel of RAM a replayed capture never wrote is
    // hatched while the display shows RAM.
    bool PixelDrawn(int PixelX, int PixelY) const;

    // A replayed capture that does not hold the power-on finds the chip
    // running: it takes bytes at once, its function set as after a reset
    // until the capture sets it, its RAM unknown until written.
    void FindRunning();

    // The chip's registers and RAM as bytes, and taken back from them (false
    // for bytes that are none, the chip as it was): a bench kept between runs.
    std::vector<uint8_t> SavedState() const;
    bool LoadState(const std::vector<uint8_t>& Bytes);

private:
    struct TState {
        std::array<uint8_t, Columns * Banks> Ram{};
        bool PowerDown = true;
        bool VerticalAddressing = false;
        bool ExtendedInstructions = false;
        TDisplayMode DisplayMode = TDisplayMode::Blank;
        uint8_t X = 0;
        uint8_t Y = 0;
        uint8_t Vop = 0;
        uint8_t TemperatureCoefficient = 0;
        uint8_t Bias = 0;
    };

    void ResetRegisters();
    void HoldInReset(uint64_t TimeNs);
    void ResetPulseEnded(uint64_t TimeNs);
    void ByteIn(uint8_t Byte, bool Data, uint64_t TimeNs);
    void CheckTiming(uint64_t TimeNs, uint64_t HeldNs, const char* What, const char* Shorter);
    void BitIgnored(uint64_t TimeNs, const char* Why);
    void SayIgnored(uint64_t TimeNs, bool Data, const char* Why);
    void Command(uint8_t Byte);
    void Advance();

    TState State;
    uint8_t Lines = 0;
    uint8_t Shift = 0;
    unsigned Bits = 0;
    uint64_t LastRiseNs = UINT64_MAX; // none yet in this frame
    uint64_t LastFallNs = UINT64_MAX; // none yet in this frame
    uint64_t LastSiChangeNs = UINT64_MAX;
    bool SaidTiming = false; // once per chip-enable frame
    bool SaidIgnored = false; // once per chip-enable frame
    unsigned IgnoredBits = 0; // clocked while the chip could take nothing
    bool WasReset = false;
    uint64_t ResLowSinceNs = UINT64_MAX; // UINT64_MAX while RES is high
    bool ResetHeld = false; // this low pulse has reset the chip
    unsigned PowerOnCount = 0; // seeds the noise of each power-on
    std::array<bool, Columns * Banks> RamKnown{};
};
