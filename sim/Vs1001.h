#pragma once

#include "VlsiDecoder.h"

#include "chips/Vs1001Registers.h"
#include "sound/Mp3Decoder.h"

#include <array>
#include <cstdint>
#include <vector>

// The VS1001 MP3 decoder as seen from its two serial interfaces. SCI: while
// xCS is low, opcode, address and a 16-bit word MSB first, taken on the
// rising clock edge; on a read, SO shifts the register out on the falling
// edges. SDI: BSYNC-marked bytes into a 2048-byte FIFO; DREQ is high while at
// least 32 bytes are free. The stream is decoded at its own rate in bench
// time, so DREQ paces a player as the chip does. After a reset DREQ stays low
// while the chip starts up. The chip takes CLOCKF for the truth about its
// crystal: told wrong, it plays at the wrong speed and pitch.
class TVs1001 final : public TVlsiDecoder {
public:
    static constexpr size_t FifoSize = 2048;
    static constexpr int16_t SineAmplitude = 0x4000;
    static constexpr uint32_t NominalCrystalHz = 24'576'000;
    // Crystal cycles from a reset until DREQ rises.
    static constexpr uint64_t StartUpCycles = 16'600;

    TVs1001();

    void PowerOn(uint64_t TimeNs) override;

    // The crystal on the board; CLOCKF should say the same.
    void SetCrystalHz(uint32_t Hz);
    uint32_t CrystalHz() const { return Crystal; }
    // How long DREQ stays low after a reset with this crystal.
    uint64_t StartUpNs() const;

    uint16_t Register(uint8_t Address) const;
    // The registers as bytes, and taken back from them (false for bytes that
    // are none): a bench kept between runs.
    std::vector<uint8_t> SavedState() const;
    bool LoadState(const std::vector<uint8_t>& Bytes);
    // Frequency of the running sine test in Hz, 0 when none runs.
    double SineFrequency() const;

private:
    void HardwareReset(uint64_t TimeNs) override;
    void ResetReleased(uint64_t TimeNs) override { StartUp(TimeNs); }
    void RunUntil(uint64_t TimeNs) override;
    void SerialLines(uint64_t TimeNs, uint8_t Differs, uint8_t Outputs) override;
    uint16_t SciRead(uint8_t Address) override { return Register(Address); }
    void SciWrite(uint8_t Address, uint16_t Value, uint64_t TimeNs) override { WriteRegister(Address, Value, TimeNs); }
    bool Streaming() const override { return SineStep == 0; }
    void SoftwareReset(uint64_t TimeNs);
    void StreamByte(uint8_t Byte, uint64_t TimeNs);
    void WriteRegister(uint8_t Address, uint16_t Value, uint64_t TimeNs);
    bool DecodeNextFrame();
    void PlaySine(uint64_t TimeNs);
    void Play(const int16_t* Samples, size_t Frames, unsigned Channels, unsigned SampleRate);
    void StartUp(uint64_t TimeNs);
    uint64_t ClockFHz() const;
    // Bench time for a span the chip counts in its own clock, told by CLOCKF.
    uint64_t ChipTimeNs(uint64_t Ns) const;
    void SayWrongClock(uint64_t TimeNs);
    void ClockChanging();

    TMp3Decoder Decoder;

    uint32_t Crystal = NominalCrystalHz;
    bool SaidWrongClock = false;

    // Registers kept as written; DECODE_TIME and AUDATA come from decoding.
    uint16_t ModeValue = 0;
    uint16_t StatusValue = 0;
    uint16_t ClockFValue = 0;
    uint16_t VolumeValue = 0;
    uint16_t AuDataValue = 0;
    uint64_t DecodedNs = 0;

    // Sine test: 32-sample period of Step cycles at SineRate.
    unsigned SineStep = 0;
    unsigned SineRate = 0;
    uint64_t SineStartNs = 0;
    uint64_t SineFramesBefore = 0; // played before SineStartNs
    uint64_t SineFramesPlayed = 0;
};
