#pragma once

#include "DeviceModel.h"

#include "chips/DisplayControllers.h"
#include "chips/DisplayModules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A register value a replay had to assume, the capture never having set it
// on a chip found running: when it first mattered (pixels written through
// it), or UINT64_MAX for one that still holds it at the end.
struct TAssumedRegister {
    uint64_t TimeNs;
    std::string Register; // "MADCTL", "contrast"
    std::string Value; // "C0 (MY MX)", "7F"
    std::string Why; // "its reset value", what in the capture showed it
};

// What the display controllers' serial interfaces share (4-wire SPI, mode 0):
// bytes clocked MSB first on the rising edge while CS is low, D/C taken with
// the eighth bit, a partial byte dropped when CS rises, a reset held while
// RES is low. A clock faster than the chip's serial cycle, a reset pulse
// shorter than it takes and bytes before any reset are said in the log.
class TDisplayModel : public TDeviceModel {
public:
    struct TTiming {
        uint64_t ShortestClockPeriodNs;
        uint64_t ShortestResetPulseNs;
    };

    // Without a mount, the bare controller's glass (BareMount).
    TDisplayModel(TDisplayController Controller, const TDisplayPanel& Panel, const TTiming& Timing,
        const std::optional<TDisplayMount>& Mount = std::nullopt);

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    void Connected(uint64_t TimeNs, uint8_t Outputs) override;
    void TimePassed(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;

    TDisplayController Controller() const { return Kind; }
    const TDisplayPanel& Panel() const { return Glass; }
    const TDisplayMount& Mount() const { return Mounting; }
    const char* Title() const { return DisplayControllerFacts(Kind).Title; }
    bool ResetSincePowerOn() const { return WasReset; }

    // The colour (0xRRGGBB) pixel (x, y) of the panel shows; drawn, RAM a
    // replayed capture never wrote is hatched where the panel shows RAM.
    virtual uint32_t PixelShown(int X, int Y) const = 0;
    virtual uint32_t PixelDrawn(int X, int Y) const = 0;
    // Whether the glass shows the RAM at all: awake, display on (and on the
    // OLEDs, the panel's supply pumped); never initialised, it is off.
    virtual bool GlassOn() const = 0;
    // The RAM as the chip holds it (the OLEDs' page bytes; the TFTs' pixels,
    // three 6-bit levels each), and the registers as JSON fields.
    virtual std::vector<uint8_t> RamBytes() const = 0;
    virtual std::string RegistersJson() const = 0;

    // A capture that does not hold the power-on finds the chip running: its
    // registers as after a reset and sleep out, display on, as its module is
    // driven; its RAM unknown.
    virtual void FindRunning() = 0;
    // What the chip was taken to hold since it was found running, each
    // register once: those that mattered, then those never set.
    std::vector<TAssumedRegister> Assumptions() const;

    // The registers and RAM as bytes, and taken back from them (false for
    // bytes that are none, the chip as it was).
    virtual std::vector<uint8_t> SavedState() const = 0;
    virtual bool LoadState(const std::vector<uint8_t>& Bytes) = 0;

protected:
    // A whole byte taken; Data is D/C's level at its eighth bit.
    virtual void ByteIn(uint64_t TimeNs, uint8_t Byte, bool Data) = 0;
    // RES held low long enough: the registers to their reset values.
    virtual void HardwareReset(uint64_t TimeNs) = 0;
    // Power applied: RAM as the cells came up.
    virtual void PowerUp(uint64_t TimeNs, unsigned Seed) = 0;
    // Bench time passed with the lines still (a scroll moves on).
    virtual void Tick(uint64_t /*TimeNs*/) { }
    // When RES last rose after a reset, UINT64_MAX before any.
    uint64_t ResetEndedNs() const { return ResetEnded; }
    void SetWasReset(bool Reset) { WasReset = Reset; }
    // Said once per power-on or reset (the same fault on every byte would
    // flood the log).
    void SayOnce(uint64_t TimeNs, bool& Said, const std::string& Text);
    // A register the capture had not set when it mattered.
    void Assume(uint64_t TimeNs, std::string Register, std::string Value, std::string Why);
    void ForgetAssumptions() { Assumed.clear(); }
    // The registers found running that the capture has not set since.
    virtual std::vector<TAssumedRegister> StillAssumed() const { return {}; }

private:
    void HoldInReset(uint64_t TimeNs);
    void ResetPulseEnded(uint64_t TimeNs);
    void ClockRose(uint64_t TimeNs);

    TDisplayController Kind;
    TDisplayPanel Glass;
    TDisplayMount Mounting;
    TTiming Timing;
    uint8_t Lines = 0;
    uint8_t Shift = 0;
    unsigned Bits = 0;
    uint64_t LastRiseNs = UINT64_MAX;
    bool SaidClock = false; // once per chip-select frame
    bool SaidHeld = false; // once per chip-select frame
    bool SaidNoReset = false;
    bool WasReset = false;
    uint64_t ResLowSinceNs = UINT64_MAX;
    bool ResetHeld = false;
    // Plugged onto RES already low, its pulse's length is not known.
    bool FallSeen = true;
    uint64_t ResetEnded = UINT64_MAX;
    unsigned PowerOnCount = 0;
    std::vector<TAssumedRegister> Assumed;
};

// 6-bit levels of red, green and blue packed as the TFTs' RAM holds them.
inline uint32_t Rgb666(unsigned R6, unsigned G6, unsigned B6)
{
    return (R6 & 63u) << 12 | (G6 & 63u) << 6 | (B6 & 63u);
}
