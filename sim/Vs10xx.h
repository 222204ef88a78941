#pragma once

#include "VlsiDecoder.h"

#include "chips/Vs10xxRegisters.h"
#include "sound/ImaAdpcm.h"
#include "sound/Mp3Decoder.h"
#include "sound/OggDecoder.h"
#include "sound/WavDecoder.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

// The board's pull-ups on GPIO0 and GPIO1, read at every boot (VS1053b data
// sheet 1.22, 10.9 SPI Boot and 10.10 Real-Time MIDI; VS1003 data sheet
// 1.08, 9.5 SPI Boot): GPIO0 high tries a boot EEPROM on the GPIO pins;
// GPIO0 low and GPIO1 high start the VS1053b's real-time MIDI mode.
struct TVs10xxStraps {
    bool Gpio0High = false;
    bool Gpio1High = false;
};

// The VS1003 and VS1053b as seen from their serial interfaces. SCI as on the
// VS1001 (xCS on CE). SDI in the new mode (SM_SDINEW) takes bytes while XDCS,
// on DC, is low; without it, BSYNC on DC marks each byte's first bit. The
// stream buffer is decoded at the stream's own rate in bench time: MP3 with
// libmpg123, Ogg Vorbis with libvorbis packet by packet, WAV PCM and IMA ADPCM; formats
// the chip plays that the bench cannot are said and taken as silence. WRAM
// through SCI_WRAMADDR/SCI_WRAM (GPIO, endFillByte, a plugin's words);
// SM_CANCEL ends a stream; on the VS1053b, SM_ADPCM at a software reset
// records a test tone from its microphone as IMA ADPCM into HDAT0/HDAT1.
// The boot straps on GPIO0 and GPIO1 choose how either chip starts.
class TVs10xx final : public TVlsiDecoder {
public:
    static constexpr uint32_t BoardCrystalHz = 12'288'000;
    // The recording buffer in 16-bit words (VS1053b 1.22 10.8.2).
    static constexpr size_t RecordBufferWords = 1024;
    static constexpr double TestToneHz = 1000.0;
    static constexpr int16_t TestToneAmplitude = 8192;

    explicit TVs10xx(TVs10xxChip Chip);

    void PowerOn(uint64_t TimeNs) override;

    TVs10xxChip Chip() const { return Which; }
    const TVs10xxFacts& Facts() const { return ChipFacts; }

    // A register as a read would give it, without a read's effects.
    uint16_t Register(uint8_t Address) const;
    // A WRAM word (an instruction's two halves, high first) as last written.
    uint32_t Wram(uint16_t Address) const;
    // Words written through SCI_WRAM since the last hardware reset.
    size_t WramWordsWritten() const { return WramWrites; }
    // Stream bytes the FIFO took since the chip last started.
    uint64_t StreamBytesTaken() const { return BytesTaken; }
    // Taken at the next boot, as a board's resistors changed with power on.
    void SetStraps(TVs10xxStraps NewStraps);
    TVs10xxStraps Straps() const { return BootStraps; }
    bool MidiMode() const { return InMidiMode; }
    bool Recording() const { return Recorder.On; }
    // Frequency of the running sine test in Hz, 0 when none runs.
    double SineFrequency() const { return SineHz > 0 ? SineHz : 0; }
    // The stream's format once the chip has seen its start: "MP3".
    const std::string& StreamFormat() const { return FormatName; }
    // Of the last stream the chip saw (kept after it ends, until the next
    // begins or a hardware reset): the sound decoded from it, and what in
    // it was not decoded ("Ogg Vorbis", "WAV with 24-bit PCM"), empty when
    // nothing was refused.
    uint64_t StreamSoundNs() const { return LastStreamNs; }
    const std::string& StreamNotDecoded() const { return NotDecoded; }
    // Stream bytes the decoders keep beyond the FIFO: a start not yet known,
    // a header or frame not yet whole (libmpg123's own buffer not counted).
    size_t BytesHeld() const;

    // What a command needs of the chip in the next run as bytes: registers,
    // WRAM, straps, whether it runs or is held in reset, MIDI mode. False,
    // the chip unchanged, for bytes that are none (or another chip's).
    std::vector<uint8_t> SavedState() const;
    bool LoadState(const std::vector<uint8_t>& Bytes);

private:
    enum class TFormat { Unknown, Mp3, Ogg, Wav, Silent };

    void HardwareReset(uint64_t TimeNs) override;
    void ResetReleased(uint64_t TimeNs) override { Boot(TimeNs); }
    void RunUntil(uint64_t TimeNs) override;
    void SerialLines(uint64_t TimeNs, uint8_t Differs, uint8_t Outputs) override;
    // Only the address's low four bits count.
    uint16_t SciRead(uint8_t Address) override { return ReadRegister(Address & 0x0F); }
    void SciWrite(uint8_t Address, uint16_t Value, uint64_t TimeNs) override
    {
        WriteRegister(Address & 0x0F, Value, TimeNs);
    }
    void SoftwareReset(uint64_t TimeNs);
    void Boot(uint64_t TimeNs);
    void ReadStraps(uint64_t TimeNs);
    uint16_t ReadRegister(uint8_t Address);
    void WriteRegister(uint8_t Address, uint16_t Value, uint64_t TimeNs);
    void WriteWram(uint16_t Value, uint64_t TimeNs);
    void StreamByte(uint8_t Byte, uint64_t TimeNs);
    void CheckClock(uint64_t TimeNs, bool Reading);
    bool Streaming() const override { return SineHz == 0 && !Recorder.On; }
    void SayCutBytes();
    bool DecodeNextFrame();
    void FeedDecoder(const uint8_t* Bytes, size_t Count);
    void FeedFromFifo();
    void Recognise();
    std::optional<TSoundFrame> DecodedFrame();
    void Cancel();
    void Refuse(const std::string& What, const std::string& Why);
    void PlayFrame(const TSoundFrame& Frame);
    void ForgetStream();
    void PlaySine(uint64_t TimeNs);
    void Record(uint64_t TimeNs);
    void SayOverflow(uint64_t TimeNs);
    uint64_t ClockInHz() const;
    uint64_t XtalNs(uint64_t Cycles) const;
    // WRAMADDR points into the instruction RAM: two SCI_WRAM words an address.
    bool InInstructionRam() const
    {
        return WramAddress >= Vs10xx::InstructionFirst && WramAddress <= Vs10xx::InstructionLast;
    }

    TVs10xxChip Which;
    TVs10xxFacts ChipFacts;
    TMp3Decoder Mp3;
    TOggDecoder Ogg;
    TWavDecoder Wav;

    TVs10xxStraps BootStraps;
    bool SaidNoBootMemory = false;
    bool InMidiMode = false;
    bool SaidMidi = false;

    std::array<uint16_t, Vs10xx::RegisterCount> Regs{};
    uint64_t DecodedNs = 0;
    std::map<uint16_t, uint32_t> WramWords;
    uint16_t WramAddress = 0;
    bool WramSecondHalf = false;
    size_t WramWrites = 0;

    // The clock's speed within an SCI frame.
    uint64_t LastRiseNs = 0;
    bool SaidFastClock = false;
    bool SaidBothSelected = false;

    unsigned CutBytes = 0;
    uint64_t CutSinceNs = 0;
    uint64_t BytesTaken = 0;

    TFormat Format = TFormat::Unknown;
    std::string FormatName;
    std::vector<uint8_t> Head; // a stream's first bytes, until its format is known
    uint64_t LastStreamNs = 0;
    std::string NotDecoded;
    bool CancelAsked = false;

    double SineHz = 0;
    unsigned SineRate = 0;
    uint64_t SineStartNs = 0;
    uint64_t SineFramesPlayed = 0;

    struct TRecorder {
        bool On = false;
        unsigned Rate = 0;
        uint64_t StartNs = 0;
        uint64_t SamplesMade = 0;
        TImaChannel State;
        std::vector<int16_t> Block;
        std::deque<uint16_t> Words;
        size_t Lost = 0;
    } Recorder;
};
