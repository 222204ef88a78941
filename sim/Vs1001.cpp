#include "Vs1001.h"

#include "Lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
constexpr std::array<unsigned, 9> SineRates = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
constexpr uint8_t SineFirstCode = 48;
constexpr uint8_t SineLastCode = 119;

// One of the 32 samples of the sine test's period.
int16_t SineSample(uint64_t Phase)
{
    static const auto Table = [] {
        std::array<int16_t, 32> Samples{};
        for (size_t I = 0; I < Samples.size(); ++I)
            Samples[I] = static_cast<int16_t>(
                std::lround(TVs1001::SineAmplitude * std::sin(2 * std::numbers::pi * double(I) / 32)));
        return Samples;
    }();
    return Table[Phase % Table.size()];
}
constexpr uint64_t NsPerSecond = 1'000'000'000;

uint16_t SampleRateCode(unsigned Rate)
{
    const auto At = std::find(SineRates.begin(), SineRates.end(), Rate);
    return At == SineRates.end() ? 0 : static_cast<uint16_t>(At - SineRates.begin() + 1);
}

uint64_t Scaled(uint64_t Value, uint64_t Numerator, uint64_t Denominator)
{
    return static_cast<uint64_t>(static_cast<unsigned __int128>(Value) * Numerator / Denominator);
}
} // namespace

TVs1001::TVs1001()
    : TVlsiDecoder(FifoSize, false, "FIFO full")
{
    PowerOn(0);
}

void TVs1001::PowerOn(uint64_t TimeNs)
{
    NowNs = TimeNs;
    HardwareReset(TimeNs);
    HeldInReset = !Line::Level(Lines, Line::RES);
}

void TVs1001::SetCrystalHz(uint32_t Hz)
{
    ClockChanging();
    Crystal = Hz;
    SaidWrongClock = false;
    MarkChanged();
}

// The data sheets of this chip family give the start-up in crystal cycles
// (16600 after a hardware or software reset, VS1003 data sheet, "Hardware
// Reset" and "Software Reset"); the VS1001k's own sheet gives no figure.
uint64_t TVs1001::StartUpNs() const
{
    return Scaled(StartUpCycles, NsPerSecond, Crystal);
}

void TVs1001::StartUp(uint64_t TimeNs)
{
    StartUpEndNs = TimeNs + StartUpNs();
    Sound.StartAt(StartUpEndNs);
}

// CLOCKF gives the crystal in 2 kHz steps, 0 for the nominal 24.576 MHz; bit
// 15 (the clock doubler) changes the chip's speed, not what it counts time by.
// The chip runs from 12 to 26 MHz; what it makes of a CLOCKF beyond that is
// not documented, so the model takes the nearer end and keeps its sound rate
// within reach of a sound card.
uint64_t TVs1001::ClockFHz() const
{
    constexpr uint64_t SlowestHz = 12'000'000;
    constexpr uint64_t FastestHz = 26'000'000;
    const uint64_t Steps = ClockFValue & 0x7FFFu;
    return Steps ? std::clamp<uint64_t>(Steps * 2000, SlowestHz, FastestHz) : NominalCrystalHz;
}

uint64_t TVs1001::ChipTimeNs(uint64_t Ns) const
{
    return Scaled(Ns, ClockFHz(), Crystal);
}

void TVs1001::SayWrongClock(uint64_t TimeNs)
{
    if (ClockFHz() == Crystal || SaidWrongClock)
        return;
    SaidWrongClock = true;
    char Text[64];
    std::snprintf(Text, sizeof Text, "CLOCKF 0x%04X with a %.3f MHz crystal", ClockFValue, Crystal / 1e6);
    Report(TimeNs, Text);
}

// A running sine keeps its phase and goes on at the new rate from now.
void TVs1001::ClockChanging()
{
    if (SineStep == 0)
        return;
    PlaySine(NowNs);
    SineStartNs = NowNs;
    SineFramesBefore = SineFramesPlayed;
}

// Hardware reset: every register and the FIFO start afresh.
void TVs1001::HardwareReset(uint64_t TimeNs)
{
    ModeValue = StatusValue = ClockFValue = VolumeValue = 0;
    SaidWrongClock = false;
    Sci.Restart();
    SoftwareReset(TimeNs);
}

void TVs1001::SoftwareReset(uint64_t TimeNs)
{
    SayLostBytes();
    Fifo.Clear();
    Sdi.Restart(true);
    Sequences.Clear();
    Decoder.Restart();
    AuDataValue = 0;
    DecodedNs = 0;
    StartUp(TimeNs);
    Sound.Restart(StartUpEndNs);
    SineStep = 0;
    Output.ClearPeaks();
    MarkChanged();
}

uint16_t TVs1001::Register(uint8_t Address) const
{
    switch (Address) {
    case Vs1001::Mode:
        return ModeValue;
    case Vs1001::Status:
        return StatusValue;
    case Vs1001::ClockF:
        return ClockFValue;
    case Vs1001::DecodeTime:
        return static_cast<uint16_t>(DecodedNs / NsPerSecond);
    case Vs1001::AuData:
        return AuDataValue;
    case Vs1001::Volume:
        return VolumeValue;
    default:
        return 0;
    }
}

std::vector<uint8_t> TVs1001::SavedState() const
{
    std::vector<uint8_t> Bytes;
    for (const uint16_t Value : {ModeValue, StatusValue, ClockFValue, VolumeValue, AuDataValue,
             static_cast<uint16_t>(DecodedNs / NsPerSecond)}) {
        Bytes.push_back(static_cast<uint8_t>(Value >> 8));
        Bytes.push_back(static_cast<uint8_t>(Value));
    }
    return Bytes;
}

bool TVs1001::LoadState(const std::vector<uint8_t>& Bytes)
{
    if (Bytes.size() != 12)
        return false;
    const auto At = [&Bytes](size_t I) { return static_cast<uint16_t>(Bytes[2 * I] << 8 | Bytes[2 * I + 1]); };
    ModeValue = static_cast<uint16_t>(At(0) & ~Vs1001::ModeReset);
    StatusValue = At(1);
    ClockFValue = At(2);
    VolumeValue = At(3);
    AuDataValue = At(4);
    DecodedNs = At(5) * NsPerSecond;
    MarkChanged();
    return true;
}

double TVs1001::SineFrequency() const
{
    return SineStep == 0 ? 0.0 : SineRate * SineStep / 32.0 * Crystal / double(ClockFHz());
}

void TVs1001::WriteRegister(uint8_t Address, uint16_t Value, uint64_t TimeNs)
{
    MarkChanged();
    switch (Address) {
    case Vs1001::Mode:
        ModeValue = static_cast<uint16_t>(Value & ~Vs1001::ModeReset);
        if (Value & Vs1001::ModeReset)
            SoftwareReset(TimeNs);
        break;
    case Vs1001::Status:
        StatusValue = Value;
        break;
    case Vs1001::ClockF:
        ClockChanging();
        ClockFValue = Value;
        SaidWrongClock = false;
        SayWrongClock(TimeNs);
        break;
    case Vs1001::DecodeTime:
        DecodedNs = Value * NsPerSecond;
        break;
    case Vs1001::Volume:
        VolumeValue = Value;
        break;
    default:
        break;
    }
}

void TVs1001::SerialLines(uint64_t TimeNs, uint8_t Differs, uint8_t Outputs)
{
    if (!Line::Level(Differs, Line::SCL))
        return;
    const bool Rising = Line::Level(Outputs, Line::SCL);
    if (!Line::Level(Outputs, Line::CE))
        SciClock(Rising, TimeNs);
    if (!Rising)
        return;
    if (const auto Byte = Sdi.Rise(Line::Level(Outputs, Line::SI), Line::Level(Outputs, Line::DC)))
        StreamByte(*Byte, TimeNs);
}

void TVs1001::StreamByte(uint8_t Byte, uint64_t TimeNs)
{
    Sequences.Add(Byte);
    if (SineStep != 0) {
        if (Sequences.SineExit()) {
            PlaySine(TimeNs);
            SoftwareReset(TimeNs);
        }
        return;
    }
    const std::optional<uint8_t> Code = Sequences.SineStart();
    if (Code && *Code >= SineFirstCode && *Code <= SineLastCode) {
        SoftwareReset(TimeNs);
        SineRate = SineRates[(*Code - SineFirstCode) % SineRates.size()];
        SineStep = (*Code - SineFirstCode) / SineRates.size() + 1;
        SineStartNs = TimeNs;
        SineFramesBefore = SineFramesPlayed = 0;
        SayWrongClock(TimeNs);
        return;
    }
    Queue(Byte, TimeNs);
}

void TVs1001::RunUntil(uint64_t TimeNs)
{
    if (SineStep != 0) {
        PlaySine(TimeNs);
        return;
    }
    Sound.Run(TimeNs, DecodedNs > 0, [this] { return DecodeNextFrame(); });
}

bool TVs1001::DecodeNextFrame()
{
    for (;;) {
        if (const auto Frame = Decoder.NextFrame()) {
            Sound.Sounding();
            SayWrongClock(Sound.SoundEndNs());
            const uint64_t Duration = Frame->Frames * NsPerSecond / Frame->SampleRate;
            Sound.Played(ChipTimeNs(Duration));
            DecodedNs += Duration;
            AuDataValue = static_cast<uint16_t>((Frame->Stereo ? 0x8000u : 0u) | SampleRateCode(Frame->SampleRate) << 9
                | (Frame->BitRateKbps & 0x1FFu));
            Play(Frame->Samples, Frame->Frames, Frame->Channels, Frame->SampleRate);
            return true;
        }
        if (Fifo.Fill() == 0)
            return false;
        const std::span<const uint8_t> Bytes = Fifo.Take(FifoReserve);
        Decoder.Feed(Bytes.data(), Bytes.size());
        MarkChanged();
    }
}

// Sound no sink takes is not made: a long stretch of it (a capture's time
// jumping ahead) costs only its last period, which sets the peaks.
void TVs1001::PlaySine(uint64_t TimeNs)
{
    const uint64_t Due
        = SineFramesBefore + Scaled((TimeNs - SineStartNs) * SineRate, Crystal, NsPerSecond * ClockFHz());
    constexpr size_t Block = 1024;
    constexpr uint64_t Period = 32;
    int16_t Wave[Block];
    while (SineFramesPlayed < Due) {
        if (Due - SineFramesPlayed > Period && !Output.Heard())
            SineFramesPlayed = Due - Period;
        const size_t Count = static_cast<size_t>(std::min<uint64_t>(Block, Due - SineFramesPlayed));
        for (size_t I = 0; I < Count; ++I)
            Wave[I] = SineSample((SineFramesPlayed + I) * SineStep % Period);
        Play(Wave, Count, 1, SineRate);
        SineFramesPlayed += Count;
    }
}

void TVs1001::Play(const int16_t* Samples, size_t Frames, unsigned Channels, unsigned SampleRate)
{
    // The DAC runs from the crystal at the rate CLOCKF led the chip to set.
    Output.Play(Samples, Frames, Channels, VolumeValue, static_cast<unsigned>(Scaled(SampleRate, Crystal, ClockFHz())));
    MarkChanged();
}
