#include "Vs10xx.h"

#include "Lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {
constexpr uint64_t NsPerSecond = 1'000'000'000;
constexpr std::array<unsigned, 8> SineRates = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000};
// [unconfirmed] The sheets give no level for the sine test.
constexpr double SineAmplitude = 0x4000;
// AUDATA once the firmware runs: 44100 Hz stereo [unconfirmed].
constexpr uint16_t AuDataAtStart = 0xAC45;

bool Starts(const std::vector<uint8_t>& Head, const char* Magic, size_t At = 0)
{
    const size_t Length = std::strlen(Magic);
    return Head.size() >= At + Length && std::memcmp(Head.data() + At, Magic, Length) == 0;
}

std::string Hex4(uint16_t Value)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "0x%04X", Value);
    return Text;
}
} // namespace

TVs10xx::TVs10xx(TVs10xxChip Chip)
    : TVlsiDecoder(Vs10xxFactsOf(Chip).FifoBytes, true, "FIFO full (sent while DREQ was low)")
    , Which(Chip)
    , ChipFacts(Vs10xxFactsOf(Chip))
{
    PowerOn(0);
}

void TVs10xx::PowerOn(uint64_t TimeNs)
{
    NowNs = TimeNs;
    SaidNoBootMemory = false;
    HardwareReset(TimeNs);
    HeldInReset = !Line::Level(Lines, Line::RES);
}

uint64_t TVs10xx::XtalNs(uint64_t Cycles) const
{
    return Cycles * NsPerSecond / BoardCrystalHz;
}

uint64_t TVs10xx::ClockInHz() const
{
    return uint64_t(BoardCrystalHz) * ChipFacts.Multipliers[Regs[Vs10xx::ClockF] >> 13] / 10;
}

// A hardware reset clears the registers, WRAM and the GPIO directions.
void TVs10xx::HardwareReset(uint64_t TimeNs)
{
    Regs.fill(0);
    Regs[Vs10xx::Mode] = ChipFacts.ModeAtReset;
    LastStreamNs = 0;
    NotDecoded.clear();
    WramWords.clear();
    WramAddress = 0;
    WramSecondHalf = false;
    WramWrites = 0;
    Sci.Restart();
    SaidFastClock = false;
    Boot(TimeNs);
}

void TVs10xx::SoftwareReset(uint64_t TimeNs)
{
    Regs[Vs10xx::Mode] &= static_cast<uint16_t>(~(Vs10xx::SmReset | Vs10xx::SmCancel));
    Boot(TimeNs);
}

void TVs10xx::SetStraps(TVs10xxStraps NewStraps)
{
    BootStraps = NewStraps;
    SaidNoBootMemory = false;
    MarkChanged();
}

// What the firmware does on every start: the stream side afresh, the straps
// read, and recording begun if SM_ADPCM asks for it.
void TVs10xx::Boot(uint64_t TimeNs)
{
    SayLostBytes();
    SayCutBytes();
    Regs[Vs10xx::Status] = ChipFacts.StatusAfterStart;
    Regs[Vs10xx::AuData] = AuDataAtStart;
    Regs[Vs10xx::Hdat0] = Regs[Vs10xx::Hdat1] = 0;
    DecodedNs = 0;
    BytesTaken = 0;
    Sdi.Restart((Regs[Vs10xx::Mode] & Vs10xx::SmSdiNew) == 0);
    Sequences.Clear();
    ForgetStream();
    CancelAsked = false;
    StartUpEndNs = TimeNs + XtalNs(ChipFacts.StartUpCycles);
    Sound.Restart(StartUpEndNs);
    SineHz = 0;
    Output.ClearPeaks();
    ReadStraps(TimeNs);
    SaidMidi = false;
    Recorder = {};
    if (Regs[Vs10xx::Mode] & Vs10xx::SmAdpcm) {
        if (ChipFacts.Records) {
            Recorder.On = true;
            const uint16_t Rate = Regs[Vs10xx::AiCtrl0];
            Recorder.Rate = Rate == 0 ? 8000 : std::clamp<unsigned>(Rate, 8000, 48000);
            Recorder.StartNs = StartUpEndNs;
        } else {
            Report(TimeNs, std::string("SM_ADPCM: recording is not modelled on the ") + ChipFacts.Name);
        }
    }
    MarkChanged();
}

// GPIO0 high: the chip looks for a boot EEPROM, with GPIO0 and GPIO1 as its
// select and clock. The data sheets do not say what follows when none
// answers with 0x50 0x26 0x48 [unconfirmed]; VLSI's VS1000 sheet (7.1)
// skips a boot memory it does not recognise, and so does the model: the
// decoder starts, with no MIDI, as GPIO1 was the EEPROM's clock.
void TVs10xx::ReadStraps(uint64_t TimeNs)
{
    const uint32_t Pins = Wram(Vs10xx::GpioInput);
    const bool SpiBoot = (Pins & 1u) != 0;
    if (SpiBoot && !SaidNoBootMemory) {
        SaidNoBootMemory = true;
        Report(TimeNs,
            "GPIO0 high at boot: the chip looks for an SPI boot EEPROM, finds none on the bench and "
            "starts as a decoder");
    }
    InMidiMode = ChipFacts.MidiStrap && !SpiBoot && (Pins & 2u) != 0;
}

uint32_t TVs10xx::Wram(uint16_t Address) const
{
    const auto Word = [this](uint16_t At) {
        const auto Found = WramWords.find(At);
        return Found == WramWords.end() ? 0u : Found->second;
    };
    // GPIO inputs: driven pins read what they drive, the rest their straps.
    if (Address == Vs10xx::GpioInput) {
        const uint32_t Driven = Word(Vs10xx::GpioDirection);
        const uint32_t Straps = (BootStraps.Gpio0High ? 1u : 0u) | (BootStraps.Gpio1High ? 2u : 0u);
        return ((Driven & Word(Vs10xx::GpioOutput)) | (~Driven & Straps)) & 0xFFu;
    }
    return Word(Address);
}

uint16_t TVs10xx::Register(uint8_t Address) const
{
    switch (Address) {
    case Vs10xx::DecodeTime:
        return static_cast<uint16_t>(DecodedNs / NsPerSecond);
    case Vs10xx::Wram: {
        const bool Instruction = InInstructionRam();
        const uint32_t Word = Wram(WramAddress);
        return static_cast<uint16_t>(Instruction && !WramSecondHalf ? Word >> 16 : Word);
    }
    case Vs10xx::Hdat0:
        return Recorder.On ? (Recorder.Words.empty() ? 0 : Recorder.Words.front()) : Regs[Address];
    case Vs10xx::Hdat1:
        return Recorder.On ? static_cast<uint16_t>(Recorder.Words.size()) : Regs[Address];
    default:
        return Regs[Address & 0x0F];
    }
}

// A read's effects: WRAM moves on, HDAT0 hands over a recorded word.
uint16_t TVs10xx::ReadRegister(uint8_t Address)
{
    const uint16_t Value = Register(Address);
    if (Address == Vs10xx::Wram) {
        const bool Instruction = InInstructionRam();
        if (Instruction && !WramSecondHalf) {
            WramSecondHalf = true;
        } else {
            WramSecondHalf = false;
            ++WramAddress;
        }
    } else if (Address == Vs10xx::Hdat0 && Recorder.On && !Recorder.Words.empty()) {
        Recorder.Words.pop_front();
    }
    return Value;
}

void TVs10xx::WriteWram(uint16_t Value, uint64_t /*TimeNs*/)
{
    const bool Instruction = InInstructionRam();
    uint32_t& Word = WramWords[WramAddress];
    ++WramWrites;
    if (Instruction && !WramSecondHalf) {
        Word = static_cast<uint32_t>(Value) << 16 | (Word & 0xFFFFu);
        WramSecondHalf = true;
        return;
    }
    Word = Instruction ? (Word & 0xFFFF0000u) | Value : Value;
    WramSecondHalf = false;
    ++WramAddress;
}

void TVs10xx::WriteRegister(uint8_t Address, uint16_t Value, uint64_t TimeNs)
{
    MarkChanged();
    if (TimeNs < StartUpEndNs)
        Report(TimeNs,
            std::string("SCI write of ") + Vs10xx::RegisterNames[Address & 0x0F] + " "
                + LogDuration(StartUpEndNs - TimeNs) + " before the chip started (DREQ low after a reset)");
    switch (Address) {
    case Vs10xx::Mode: {
        const uint16_t Before = Regs[Vs10xx::Mode];
        Regs[Vs10xx::Mode] = static_cast<uint16_t>(Value & ~Vs10xx::SmReset);
        if ((Before ^ Value) & Vs10xx::SmSdiNew)
            Sdi.Restart((Value & Vs10xx::SmSdiNew) == 0);
        if (Value & Vs10xx::SmReset)
            SoftwareReset(TimeNs);
        else if (ChipFacts.HasCancel && (Value & Vs10xx::SmCancel))
            CancelAsked = true;
        break;
    }
    case Vs10xx::ClockF:
        Regs[Address] = Value;
        if (Vs10xxCrystalHz(Value) != BoardCrystalHz) {
            char Text[96];
            std::snprintf(Text, sizeof Text, "CLOCKF %s says a %.3f MHz crystal; the board has %.3f MHz",
                Hex4(Value).c_str(), Vs10xxCrystalHz(Value) / 1e6, BoardCrystalHz / 1e6);
            Report(TimeNs, Text);
        }
        break;
    case Vs10xx::DecodeTime:
        DecodedNs = Value * NsPerSecond;
        break;
    case Vs10xx::Wram:
        WriteWram(Value, TimeNs);
        break;
    case Vs10xx::WramAddr:
        WramAddress = Value;
        WramSecondHalf = false;
        break;
    case Vs10xx::Hdat0:
    case Vs10xx::Hdat1:
        break;
    case Vs10xx::AiAddr:
        Regs[Address] = Value;
        if (Value != 0)
            Report(TimeNs,
                "application started at " + Hex4(Value) + " (" + std::to_string(WramWrites)
                    + " WRAM words written since the reset)");
        break;
    default:
        Regs[Address & 0x0F] = Value;
        break;
    }
}

void TVs10xx::SerialLines(uint64_t TimeNs, uint8_t Differs, uint8_t Outputs)
{
    const bool NewMode = (Regs[Vs10xx::Mode] & Vs10xx::SmSdiNew) != 0;
    if (Line::Level(Differs, Line::CE))
        SaidBothSelected = false;
    // XDCS rising ends a byte: a part of one is dropped.
    if (NewMode && Line::Level(Differs, Line::DC) && Line::Level(Outputs, Line::DC) && Sdi.PartWay()) {
        if (CutBytes++ == 0)
            CutSinceNs = TimeNs;
        Sdi.Restart(false);
    }
    if (!Line::Level(Differs, Line::SCL))
        return;
    const bool Rising = Line::Level(Outputs, Line::SCL);
    const bool SciSelected = !Line::Level(Outputs, Line::CE);
    if (SciSelected) {
        if (Rising && Sci.Bits() > 0)
            CheckClock(TimeNs, Sci.Reading());
        else if (Rising)
            LastRiseNs = TimeNs;
        SciClock(Rising, TimeNs);
    }
    if (!Rising)
        return;
    const bool Data = Line::Level(Outputs, Line::SI);
    if (NewMode) {
        if (Line::Level(Outputs, Line::DC))
            return;
        if (SciSelected && !SaidBothSelected) {
            SaidBothSelected = true;
            Report(TimeNs, "XCS and XDCS low together: the bits went to SCI and SDI both");
        }
        if (!SciSelected)
            CheckClock(TimeNs, false);
    }
    // In the new mode XDCS low frames the bytes; BSYNC in the old.
    if (const auto Byte = Sdi.Rise(Data, NewMode || Line::Level(Outputs, Line::DC))) {
        SayCutBytes();
        StreamByte(*Byte, TimeNs);
    }
}

void TVs10xx::CheckClock(uint64_t TimeNs, bool Reading)
{
    const uint64_t Period = TimeNs - LastRiseNs;
    LastRiseNs = TimeNs;
    if (SaidFastClock || Period == 0 || Period > NsPerSecond)
        return;
    const unsigned Divider = Reading ? ChipFacts.ReadClockDivider : ChipFacts.WriteClockDivider;
    const double LimitHz = double(ClockInHz()) / Divider;
    const double Hz = double(NsPerSecond) / double(Period);
    if (Hz <= LimitHz)
        return;
    SaidFastClock = true;
    char Text[128];
    std::snprintf(Text, sizeof Text, "SCL at %.2f MHz %s, faster than CLKI/%u (%.2f MHz)", Hz / 1e6,
        Reading ? "in an SCI read" : "writing", Divider, LimitHz / 1e6);
    Report(TimeNs, Text);
}

void TVs10xx::SayCutBytes()
{
    if (CutBytes != 0)
        Report(CutSinceNs,
            std::to_string(CutBytes) + " stream byte" + (CutBytes == 1 ? "" : "s")
                + " cut short by XDCS rising: dropped");
    CutBytes = 0;
}

void TVs10xx::StreamByte(uint8_t Byte, uint64_t TimeNs)
{
    Sequences.Add(Byte);
    if (SineHz != 0) {
        if (Sequences.SineExit()) {
            PlaySine(TimeNs);
            Boot(TimeNs);
            StartUpEndNs = TimeNs;
            Sound.StartAt(TimeNs);
        }
        return;
    }
    const std::optional<uint8_t> Code = Sequences.SineStart();
    if ((Regs[Vs10xx::Mode] & Vs10xx::SmTests) && Code) {
        Boot(TimeNs);
        StartUpEndNs = TimeNs;
        Sound.StartAt(TimeNs);
        SineRate = SineRates[*Code >> 5];
        SineHz = SineRate * (*Code & 0x1Fu) / 128.0;
        SineStartNs = TimeNs;
        SineFramesPlayed = 0;
        if (SineHz == 0)
            Report(TimeNs, "sine test with a skip speed of 0: silence");
        SineHz = SineHz == 0 ? -1 : SineHz;
        return;
    }
    if (Queue(Byte, TimeNs))
        ++BytesTaken;
}

void TVs10xx::RunUntil(uint64_t TimeNs)
{
    if (HeldInReset || TimeNs < StartUpEndNs)
        return;
    if (SineHz != 0) {
        PlaySine(TimeNs);
        return;
    }
    if (Recorder.On) {
        Record(TimeNs);
        return;
    }
    if (CancelAsked)
        Cancel();
    PlayDue(TimeNs, DecodedNs > 0, [this] { return DecodeNextFrame(); });
}

void TVs10xx::FeedFromFifo()
{
    const std::span<const uint8_t> Bytes = Fifo.Take(FifoReserve);
    FeedDecoder(Bytes.data(), Bytes.size());
    MarkChanged();
}

// SM_CANCEL: the chip takes no more of the stream and waits for the next.
// A chip decodes ahead of its DAC, so what it had taken in is sound by now:
// the model, which decodes as the sound is due, plays the rest at once.
void TVs10xx::Cancel()
{
    CancelAsked = false;
    Sound.StartAt(std::max(Sound.SoundEndNs(), NowNs));
    while (const auto Frame = DecodedFrame())
        PlayFrame(*Frame);
    Regs[Vs10xx::Mode] &= static_cast<uint16_t>(~Vs10xx::SmCancel);
    Regs[Vs10xx::Hdat0] = Regs[Vs10xx::Hdat1] = 0;
    ForgetStream();
    Sound.Stopped();
    MarkChanged();
}

// The FIFO and the decoders empty, waiting for a stream's first bytes.
void TVs10xx::ForgetStream()
{
    Fifo.Clear();
    Mp3.Restart();
    Ogg.Restart();
    Wav.Restart();
    Format = TFormat::Unknown;
    FormatName.clear();
    Head.clear();
}

bool TVs10xx::DecodeNextFrame()
{
    for (;;) {
        if (InMidiMode) {
            if (!SaidMidi && Fifo.Fill() > 0) {
                SaidMidi = true;
                Report(Sound.SoundEndNs(),
                    "in real-time MIDI mode (GPIO1 high at boot): stream bytes are taken as MIDI, nothing is decoded");
            }
            Fifo.Clear();
            return false;
        }
        if (const auto Frame = DecodedFrame()) {
            PlayFrame(*Frame);
            return true;
        }
        if (Fifo.Fill() == 0)
            return false;
        FeedFromFifo();
    }
}

void TVs10xx::PlayFrame(const TSoundFrame& Frame)
{
    Sound.Sounding();
    const uint64_t Duration = Frame.Frames * NsPerSecond / Frame.SampleRate;
    Sound.Played(Duration);
    LastStreamNs += Duration;
    DecodedNs += Duration;
    Regs[Vs10xx::AuData] = static_cast<uint16_t>((Frame.SampleRate & 0xFFFEu) | (Frame.Channels == 2));
    Output.Play(Frame.Samples, Frame.Frames, Frame.Channels, Regs[Vs10xx::Volume], Frame.SampleRate);
    MarkChanged();
}

void TVs10xx::FeedDecoder(const uint8_t* Bytes, size_t Count)
{
    switch (Format) {
    case TFormat::Unknown:
        for (size_t I = 0; I < Count; ++I) {
            // Fill bytes before a stream are no part of it.
            if (Head.empty() && Bytes[I] == 0)
                continue;
            Head.push_back(Bytes[I]);
            Recognise();
            if (Format != TFormat::Unknown) {
                const std::vector<uint8_t> Start = std::move(Head);
                Head.clear();
                FeedDecoder(Start.data(), Start.size());
                FeedDecoder(Bytes + I + 1, Count - I - 1);
                return;
            }
        }
        return;
    case TFormat::Mp3:
        Mp3.Feed(Bytes, Count);
        return;
    case TFormat::Ogg:
        Ogg.Feed(Bytes, Count);
        return;
    case TFormat::Wav:
        Wav.Feed(Bytes, Count);
        return;
    case TFormat::Silent:
        return;
    }
}

// Said once: the rest of the stream is taken in silence.
void TVs10xx::Refuse(const std::string& What, const std::string& Why)
{
    Format = TFormat::Silent;
    NotDecoded = What;
    Report(Sound.SoundEndNs(), Why);
    MarkChanged();
}

size_t TVs10xx::BytesHeld() const
{
    return Head.size() + Wav.HeldBytes() + Ogg.HeldBytes();
}

// The chip tells a stream by its first bytes.
void TVs10xx::Recognise()
{
    if (Head.size() < 4)
        return;
    const bool Vs1053 = Which == TVs10xxChip::Vs1053;
    // A new stream: what is known of the last one goes.
    LastStreamNs = 0;
    NotDecoded.clear();
    const auto Silent = [this](const char* Name, const std::string& Why) {
        FormatName = Name;
        Refuse(Name, std::string(Name) + " stream: " + Why + "; nothing is heard");
    };
    const std::string NotModelled = std::string("a real ") + ChipFacts.Name + " plays it, the bench does not decode it";
    const std::string NotPlayed = std::string("the ") + ChipFacts.Name + " does not decode it";
    const bool MpegSync = Head[0] == 0xFF && (Head[1] & 0xE0) == 0xE0;
    if (Starts(Head, "ID3") || (MpegSync && (Head[1] & 0x06) != 0)) {
        Format = TFormat::Mp3;
        FormatName = "MP3";
    } else if (MpegSync && (Head[1] & 0xF6) == 0xF0) {
        Silent("AAC", Vs1053 ? NotModelled : NotPlayed);
    } else if (Starts(Head, "OggS")) {
        if (ChipFacts.Ogg) {
            Format = TFormat::Ogg;
            FormatName = "Ogg Vorbis";
        } else {
            Silent("Ogg Vorbis", NotPlayed);
        }
    } else if (Starts(Head, "RIFF")) {
        Format = TFormat::Wav;
        FormatName = "WAV";
    } else if (Starts(Head, "fLaC")) {
        Silent("FLAC",
            Vs1053 ? "the VS1053b plays it only with VLSI's FLAC patch loaded, which the bench does not run"
                   : NotPlayed);
    } else if (Starts(Head, "MThd")) {
        Silent("MIDI", NotModelled);
    } else if (Head[0] == 0x30 && Head[1] == 0x26 && Head[2] == 0xB2 && Head[3] == 0x75) {
        Silent("WMA", NotModelled);
    } else if (Head.size() >= 8 && Starts(Head, "ftyp", 4)) {
        Silent("AAC (MP4)", Vs1053 ? NotModelled : NotPlayed);
    } else if (Head.size() >= 12) {
        // Nothing known starts here: the chip looks on, a byte later.
        Head.erase(Head.begin());
    }
}

std::optional<TSoundFrame> TVs10xx::DecodedFrame()
{
    switch (Format) {
    case TFormat::Mp3:
        if (const auto Frame = Mp3.NextFrame()) {
            Regs[Vs10xx::Hdat1] = static_cast<uint16_t>(Frame->Header >> 16);
            Regs[Vs10xx::Hdat0] = static_cast<uint16_t>(Frame->Header);
            return TSoundFrame{Frame->Samples, Frame->Frames, Frame->Channels, Frame->SampleRate};
        }
        return std::nullopt;
    case TFormat::Ogg: {
        const auto Frame = Ogg.NextFrame();
        if (Frame) {
            Regs[Vs10xx::Hdat1] = Vs10xx::Hdat1Ogg;
            Regs[Vs10xx::Hdat0] = static_cast<uint16_t>(std::min<long>(Ogg.NominalBitRate() / 8, 0xFFFF));
        } else if (Ogg.Refused()) {
            Refuse("Ogg with no Vorbis headers", "Ogg stream with no Vorbis headers: nothing is heard");
        }
        return Frame;
    }
    case TFormat::Wav: {
        const auto Frame = Wav.NextFrame();
        if (Frame) {
            Regs[Vs10xx::Hdat1] = Vs10xx::Hdat1Wav;
            Regs[Vs10xx::Hdat0] = static_cast<uint16_t>(std::min<uint32_t>(Wav.ByteRate(), 0xFFFF));
        } else if (!Wav.Refusal().empty()) {
            Refuse("WAV with " + Wav.Refusal(), "WAV stream with " + Wav.Refusal() + ": not played, nothing is heard");
        }
        return Frame;
    }
    case TFormat::Unknown:
    case TFormat::Silent:
        break;
    }
    return std::nullopt;
}

// Sound no sink takes is not made, but for the last block.
void TVs10xx::PlaySine(uint64_t TimeNs)
{
    const uint64_t Due = (TimeNs - SineStartNs) * SineRate / NsPerSecond;
    constexpr size_t Block = 1024;
    int16_t Wave[Block];
    while (SineFramesPlayed < Due) {
        if (Due - SineFramesPlayed > Block && !Output.Heard())
            SineFramesPlayed = Due - Block;
        const size_t Count = static_cast<size_t>(std::min<uint64_t>(Block, Due - SineFramesPlayed));
        for (size_t I = 0; I < Count; ++I)
            Wave[I] = SineHz < 0
                ? 0
                : static_cast<int16_t>(std::lround(
                    SineAmplitude * std::sin(2 * std::numbers::pi * SineHz * double(SineFramesPlayed + I) / SineRate)));
        Output.Play(Wave, Count, 1, Regs[Vs10xx::Volume], SineRate);
        SineFramesPlayed += Count;
    }
    MarkChanged();
}

// The microphone hears the test tone; blocks of it go to the words HDAT0
// hands out. A block the buffer has no room for overflows it: the buffer
// returns to empty, all it held lost (VS1053b 1.22 10.8.2). That a block
// filling it to exactly 1024 words already overflows is read from the sheet's
// advice to wait from 896 words on [unconfirmed].
void TVs10xx::Record(uint64_t TimeNs)
{
    const uint64_t Due = (TimeNs - Recorder.StartNs) * Recorder.Rate / NsPerSecond;
    const uint16_t GainSetting = Regs[Vs10xx::AiCtrl1];
    const double Gain = GainSetting == 0 ? 1.0 : GainSetting / 1024.0;
    const size_t WordsPerBlock = Vs10xx::AdpcmBlockBytes / 2;
    const size_t BlocksPerOverflow = RecordBufferWords / WordsPerBlock;
    const uint64_t SamplesPerOverflow = BlocksPerOverflow * Vs10xx::AdpcmBlockSamples;
    while (Recorder.SamplesMade < Due) {
        // Long unread stretches go round whole fill-and-empty cycles at once.
        if (Recorder.Words.empty() && Recorder.Block.empty() && Due - Recorder.SamplesMade > SamplesPerOverflow) {
            const uint64_t Cycles = (Due - Recorder.SamplesMade) / SamplesPerOverflow - 1;
            if (Cycles != 0) {
                SayOverflow(TimeNs);
                Recorder.Lost += Cycles * RecordBufferWords;
                Recorder.SamplesMade += Cycles * SamplesPerOverflow;
                continue;
            }
        }
        const double Phase = 2 * std::numbers::pi * TestToneHz * double(Recorder.SamplesMade) / Recorder.Rate;
        const double Level = std::clamp(TestToneAmplitude * Gain * std::sin(Phase), -32768.0, 32767.0);
        Recorder.Block.push_back(static_cast<int16_t>(std::lround(Level)));
        ++Recorder.SamplesMade;
        if (Recorder.Block.size() < Vs10xx::AdpcmBlockSamples)
            continue;
        const std::vector<uint8_t> Bytes = EncodeImaBlock(Recorder.Block, Recorder.State);
        Recorder.Block.clear();
        if (Recorder.Words.size() + Bytes.size() / 2 >= RecordBufferWords) {
            SayOverflow(TimeNs);
            Recorder.Lost += Recorder.Words.size() + Bytes.size() / 2;
            Recorder.Words.clear();
        } else {
            for (size_t I = 0; I + 1 < Bytes.size(); I += 2)
                Recorder.Words.push_back(static_cast<uint16_t>(Bytes[I] << 8 | Bytes[I + 1]));
        }
        MarkChanged();
    }
}

void TVs10xx::SayOverflow(uint64_t TimeNs)
{
    if (Recorder.Lost == 0)
        Report(TimeNs, "recording buffer overflowed and returned to empty: blocks lost (HDAT0 read too slowly)");
}
