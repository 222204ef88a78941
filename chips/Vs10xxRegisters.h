#pragma once

#include <cstdint>

// The VS1003 and VS1053b's serial command interface, for the bench's models
// and the program alike. Sources: VLSI, "VS1053b Ogg Vorbis/MP3/AAC/WMA/FLAC/
// MIDI audio codec circuit", data sheet 1.22 (sections 7.4 SDI, 9.6 SCI
// registers, 9.7 WRAM, 10.5.x end of a stream, 10.8 recording, 11.10 GPIO),
// and "VS1003 MP3/WMA audio codec", data sheet 1.05 (sections 7.4, 8.7).
// Marked [unconfirmed] where only one of the sheets or a reading of VLSI's
// application notes gave the fact.
namespace Vs10xx {
inline constexpr uint8_t OpWrite = 0x02;
inline constexpr uint8_t OpRead = 0x03;

inline constexpr uint8_t Mode = 0x0;
inline constexpr uint8_t Status = 0x1;
inline constexpr uint8_t Bass = 0x2;
inline constexpr uint8_t ClockF = 0x3;
inline constexpr uint8_t DecodeTime = 0x4;
inline constexpr uint8_t AuData = 0x5;
inline constexpr uint8_t Wram = 0x6;
inline constexpr uint8_t WramAddr = 0x7;
inline constexpr uint8_t Hdat0 = 0x8;
inline constexpr uint8_t Hdat1 = 0x9;
inline constexpr uint8_t AiAddr = 0xA;
inline constexpr uint8_t Volume = 0xB;
inline constexpr uint8_t AiCtrl0 = 0xC;
inline constexpr uint8_t AiCtrl1 = 0xD;
inline constexpr uint8_t AiCtrl2 = 0xE;
inline constexpr uint8_t AiCtrl3 = 0xF;
inline constexpr unsigned RegisterCount = 16;
inline constexpr const char* RegisterNames[RegisterCount] = {"MODE", "STATUS", "BASS", "CLOCKF", "DECODE_TIME",
    "AUDATA", "WRAM", "WRAMADDR", "HDAT0", "HDAT1", "AIADDR", "VOL", "AICTRL0", "AICTRL1", "AICTRL2", "AICTRL3"};

// SCI_MODE bits shared by both chips.
inline constexpr uint16_t SmReset = 0x0004;
inline constexpr uint16_t SmCancel = 0x0008; // VS1053b; SM_OUTOFWAV on the VS1003
inline constexpr uint16_t SmTests = 0x0020;
inline constexpr uint16_t SmSdiNew = 0x0800;
inline constexpr uint16_t SmAdpcm = 0x1000;
inline constexpr uint16_t SmLine1 = 0x4000; // VS1053b: line input instead of the microphone

// SCI_STATUS bits 6:4: the chip's version.
inline constexpr uint16_t StatusVersionShift = 4;
inline constexpr uint16_t StatusVersionMask = 0x0070;

// Analog power-down: SCI_VOL 0xFFFF silences both channels.
inline constexpr uint16_t VolumePowerDown = 0xFFFF;

// WRAM addresses: the GPIO port (direction, input and output levels) and,
// on the VS1053b, the parametric structure's endFillByte.
inline constexpr uint16_t GpioDirection = 0xC017;
inline constexpr uint16_t GpioInput = 0xC018;
inline constexpr uint16_t GpioOutput = 0xC019;
inline constexpr uint16_t EndFillByte = 0x1E06;
// Instruction RAM: 32-bit words, two SCI_WRAM writes each.
inline constexpr uint16_t InstructionFirst = 0x8000;
inline constexpr uint16_t InstructionLast = 0xBFFF;

// HDAT1 for the streams that are not MPEG: "Og", "ve" (WAV) [unconfirmed for
// the VS1003's WAV].
inline constexpr uint16_t Hdat1Ogg = 0x4F67;
inline constexpr uint16_t Hdat1Wav = 0x7665;

// IMA ADPCM as the VS1053b records it: 256-byte blocks of 505 samples, mono.
inline constexpr unsigned AdpcmBlockBytes = 256;
inline constexpr unsigned AdpcmBlockSamples = 505;
} // namespace Vs10xx

enum class TVs10xxChip { Vs1003, Vs1053 };

struct TVs10xxFacts {
    const char* Name; // "VS1053b"
    uint16_t Version; // SCI_STATUS bits 6:4
    uint16_t ModeAtReset; // SCI_MODE after a reset
    // SCI_STATUS once the firmware has started (analog on, drivers on).
    uint16_t StatusAfterStart;
    unsigned FifoBytes; // the stream buffer DREQ guards [unconfirmed: VS1003]
    uint64_t StartUpCycles; // XTALI cycles from a reset until DREQ rises
    // SC_MULT and SC_ADD of CLOCKF in tenths of XTALI.
    uint8_t Multipliers[8];
    uint8_t Additions[4];
    bool HasCancel; // SM_CANCEL and endFillByte
    bool Ogg; // decodes Ogg Vorbis without a patch
    bool Records; // IMA ADPCM recording modelled
    bool MidiStrap; // GPIO0 low and GPIO1 high at boot start real-time MIDI
    // SCL no faster than CLKI over these: VS1003 1.08 7.6 gives CLKI/7 for the
    // whole bus; VS1053b 1.22 7.5 and 9.6.4 CLKI/4 for writes [unconfirmed].
    uint8_t WriteClockDivider;
    uint8_t ReadClockDivider;
};

inline constexpr TVs10xxFacts Vs10xxFactsOf(TVs10xxChip Chip)
{
    if (Chip == TVs10xxChip::Vs1003)
        return {"VS1003", 3, 0x0800, 0x0030, 2048, 16'600, {10, 15, 20, 25, 30, 35, 40, 45}, {0, 5, 10, 15}, false,
            false, false, false, 7, 7};
    return {"VS1053b", 4, 0x4800, 0x0040, 2048, 22'000, {10, 20, 25, 30, 35, 40, 45, 50}, {0, 10, 15, 20}, true, true,
        true, true, 4, 7};
}

// XTALI as CLOCKF's SC_FREQ gives it: 8 MHz plus 4 kHz steps, 0 for 12.288 MHz.
inline constexpr uint32_t Vs10xxCrystalHz(uint16_t ClockF)
{
    const uint32_t Steps = ClockF & 0x07FFu;
    return Steps ? 8'000'000 + Steps * 4000 : 12'288'000;
}
