#pragma once

#include "DecoderOutput.h"
#include "DeviceModel.h"
#include "Mp3Decoder.h"

#include "chips/Vs1001Registers.h"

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
class TVs1001 final : public TDeviceModel {
public:
    static constexpr size_t FifoSize = 2048;
    static constexpr size_t FifoReserve = 32;
    static constexpr int16_t SineAmplitude = 0x4000;
    static constexpr uint32_t NominalCrystalHz = 24'576'000;
    // Crystal cycles from a reset until DREQ rises.
    static constexpr uint64_t StartUpCycles = 16'600;

    TVs1001();

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    bool SerialOut(uint64_t TimeNs) override;
    bool DataRequest(uint64_t TimeNs) override;
    TDrive SerialOutDrive(uint64_t TimeNs) override;
    TDrive DataRequestDrive(uint64_t /*TimeNs*/) override { return TDrive::Known; }
    void TimePassed(uint64_t TimeNs) override;
    uint64_t NextInputChangeNs(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;

    // The crystal on the board; CLOCKF should say the same.
    void SetCrystalHz(uint32_t Hz);
    uint32_t CrystalHz() const { return Crystal; }
    // How long DREQ stays low after a reset with this crystal.
    uint64_t StartUpNs() const;

    // Sinks are borrowed; each gets everything played from then on.
    void AttachSink(TPcmSink* Sink) { Output.AttachSink(Sink); }
    void DetachSink(TPcmSink* Sink) { Output.DetachSink(Sink); }

    uint16_t Register(uint8_t Address) const;
    // The registers as bytes, and taken back from them (false for bytes that
    // are none): a bench kept between runs.
    std::vector<uint8_t> SavedState() const;
    bool LoadState(const std::vector<uint8_t>& Bytes);
    size_t FifoFill() const { return FifoCount; }
    bool InReset() const { return HeldInReset; }
    // DREQ as the chip drives it now.
    bool WantsData() const { return !HeldInReset && NowNs >= StartUpEndNs && FifoSize - FifoCount >= FifoReserve; }
    // Frequency of the running sine test in Hz, 0 when none runs.
    double SineFrequency() const;
    // Peak level of the last sound played per channel, 0..32767.
    std::array<int, 2> PeakLevels() const { return Output.PeakLevels(); }
    // Gaps in the sound of a stream that went on after it ran dry (the player
    // fed it too slowly), and their length in all.
    unsigned DryGaps() const { return Gaps; }
    uint64_t DryNs() const { return GapNs; }

private:
    void Reset(uint64_t TimeNs);
    void SoftwareReset(uint64_t TimeNs);
    void SciEdge(bool Rising, uint64_t TimeNs);
    void SdiRisingEdge(bool Data, bool Sync, uint64_t TimeNs);
    void StreamByte(uint8_t Byte, uint64_t TimeNs);
    void SayLostBytes();
    void WriteRegister(uint8_t Address, uint16_t Value, uint64_t TimeNs);
    void RunUntil(uint64_t TimeNs);
    bool DecodeNextFrame();
    void PlaySine(uint64_t TimeNs);
    void Play(const int16_t* Samples, size_t Frames, unsigned Channels, unsigned SampleRate);
    void StartUp(uint64_t TimeNs);
    uint64_t ClockFHz() const;
    // Bench time for a span the chip counts in its own clock, told by CLOCKF.
    uint64_t ChipTimeNs(uint64_t Ns) const;
    void SayWrongClock(uint64_t TimeNs);
    void ClockChanging();

    TDecoderOutput Output;
    TMp3Decoder Decoder;

    uint8_t Lines = 0;
    bool HeldInReset = false;
    uint64_t NowNs = 0;
    uint64_t StartUpEndNs = 0;
    uint32_t Crystal = NominalCrystalHz;
    bool SaidWrongClock = false;

    // Registers kept as written; DECODE_TIME and AUDATA come from decoding.
    uint16_t ModeValue = 0;
    uint16_t StatusValue = 0;
    uint16_t ClockFValue = 0;
    uint16_t VolumeValue = 0;
    uint16_t AuDataValue = 0;
    uint64_t DecodedNs = 0;

    // SCI frame.
    uint16_t SciShift = 0;
    unsigned SciBits = 0;
    uint8_t SciOpcode = 0;
    uint8_t SciAddress = 0;
    uint16_t SciReadValue = 0;
    bool SerialOutLevel = true;

    // SDI byte and FIFO.
    uint8_t SdiShift = 0;
    int SdiBits = -1; // -1: waiting for BSYNC
    std::array<uint8_t, FifoSize> Fifo{};
    size_t FifoHead = 0;
    size_t FifoCount = 0;
    std::array<uint8_t, 8> LastBytes{};

    // Decoded sound lasts until AudioEndNs; Starved while the FIFO cannot
    // make the next frame.
    uint64_t AudioEndNs = 0;
    bool Starved = false;
    unsigned Gaps = 0;
    uint64_t GapNs = 0;
    bool Dry = false; // ran out of data mid-stream, silent since DryFromNs
    uint64_t DryFromNs = 0;
    // Stream bytes that met a full FIFO, said once the run of them ends.
    unsigned LostBytes = 0;
    uint64_t LostSinceNs = 0;

    // Sine test: 32-sample period of Step cycles at SineRate.
    unsigned SineStep = 0;
    unsigned SineRate = 0;
    uint64_t SineStartNs = 0;
    uint64_t SineFramesBefore = 0; // played before SineStartNs
    uint64_t SineFramesPlayed = 0;
};
