#include "FuzzTargets.h"

#include "chips/Sfdp.h"
#include "cli/CliText.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/MpegAudio.h"
#include "decoder/Vs10xxPlugin.h"
#include "decoder/Vs10xxTransactions.h"
#include "flash/FlashProgrammer.h"
#include "lcd/GraphicConverter.h"
#include "lcd/PanelPicture.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/BenchCrystals.h"
#include "sim/BenchState.h"
#include "sim/OledController.h"
#include "sim/SpiFlash.h"
#include "sim/TftController.h"
#include "sim/Vs1001.h"
#include "sim/Vs10xx.h"
#include "spi/CommandSetFile.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Require(bool Promise)
{
    if (!Promise)
        std::abort();
}

// The input read front to back; past its end every read gives zero.
class TReader {
public:
    TReader(const uint8_t* Data, size_t Size)
        : Data(Data)
        , Size(Size)
    {
    }
    bool AtEnd() const { return At >= Size; }
    uint8_t Byte() { return At < Size ? Data[At++] : 0; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
};

// Counts what the model plays, so a sound that grows without bound shows.
// How long the sound lasts, each block at the rate it was played at.
class TPlayedSound final : public TPcmSink {
public:
    void Play(const int16_t*, size_t Frames, unsigned Rate) override { Seconds += double(Frames) / Rate; }
    double Seconds = 0;
};

// Bytes handed out in pieces of a few hundred, as a pipe would.
class TPieces final : public TStreamSource {
public:
    TPieces(const uint8_t* Data, size_t Size)
        : Data(Data)
        , Size(Size)
    {
    }
    int64_t Read(uint8_t* Buffer, int64_t Max) override
    {
        const size_t Count = std::min({size_t(Max), size_t(333), Size - At});
        std::copy_n(Data + At, Count, Buffer);
        At += Count;
        return int64_t(Count);
    }
    bool AtEnd() override { return At >= Size; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
};

bool HasControlCharacter(const std::string& Text)
{
    for (size_t At = 0; At < Text.size(); ++At) {
        const auto Byte = static_cast<uint8_t>(Text[At]);
        if (Byte < 0x20 || Byte == 0x7F || (Byte == 0xC2 && At + 1 < Text.size() && uint8_t(Text[At + 1]) < 0xA0))
            return true;
    }
    return false;
}

} // namespace

void Fuzz::CommandSet(const uint8_t* Data, size_t Size)
{
    TCommandList Commands;
    if (!ParseCommandSet(std::string(reinterpret_cast<const char*>(Data), Size), Commands))
        return;
    const std::string Written = SerializeCommandSet(Commands);
    TCommandList Again;
    Require(ParseCommandSet(Written, Again) && SerializeCommandSet(Again) == Written);
}

void Fuzz::FlashImage(const uint8_t* Data, size_t Size)
{
    static TSpiFlash Flash;
    if (Size > Flash.Memory().size()) {
        const std::vector<uint8_t> Before = Flash.Memory();
        Require(!Flash.LoadImage(Data, Size) && Flash.Memory() == Before);
        return;
    }
    Require(Flash.LoadImage(Data, Size));
    const std::vector<uint8_t>& Cells = Flash.Memory();
    Require(std::equal(Data, Data + Size, Cells.begin()));
    // Erased beyond: the next page and the chip's last byte tell.
    const size_t Next = std::min(Cells.size(), Size + 256);
    Require(std::all_of(Cells.begin() + std::ptrdiff_t(Size), Cells.begin() + std::ptrdiff_t(Next),
        [](uint8_t B) { return B == 0xFF; }));
    Require(Size == Cells.size() || Cells.back() == 0xFF);
    // The image's first bytes as the programmer reads them over the wire.
    TBench Bench;
    TSession Session(Bench, Bench.Clock());
    Bench.Plug(&Flash);
    PortOut(Bench, DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    const uint32_t Length = static_cast<uint32_t>(std::min<size_t>(Size, 16));
    TFlashBus Bus(Session);
    TFlashProgrammer Programmer(Session, IdentifyFlashChip(Bus, ""), 1000);
    const std::vector<uint8_t> Read = Programmer.Read(0, Length);
    Require(std::equal(Read.begin(), Read.end(), Data));
}

void Fuzz::Sfdp(const uint8_t* Data, size_t Size)
{
    // The input is the chip's whole SFDP space; what lies past it reads
    // short.
    size_t Asked = 0;
    const TSfdpReader Read = [&](uint32_t Address, uint32_t Count) {
        Asked += Count;
        Require(Asked <= SfdpMostRead);
        if (Address >= Size)
            return std::vector<uint8_t>();
        return std::vector<uint8_t>(Data + Address, Data + std::min<size_t>(Size, size_t(Address) + Count));
    };
    std::string Why;
    const std::optional<TSfdp> Parsed = ReadSfdp(Read, Why);
    if (!Parsed) {
        Require(!Why.empty());
        return;
    }
    Require(Parsed->Size >= 1024 && Parsed->Size <= (uint64_t(1) << 32));
    Require(!Parsed->Erases.empty());
    for (size_t I = 0; I < Parsed->Erases.size(); ++I) {
        Require(Parsed->Erases[I].Size >= 256 && Parsed->Erases[I].Size <= Parsed->Size);
        Require(I == 0 || Parsed->Erases[I - 1].Size <= Parsed->Erases[I].Size);
    }
    // A map read covers the chip, and the smallest erase works in every region.
    uint64_t Covered = 0;
    for (const TEraseRegion& Region : Parsed->Regions) {
        Require(Region.Start == Covered && (Region.Types & 1));
        Covered = Region.End();
    }
    Require(Parsed->Regions.empty() || Covered == Parsed->Size);
    // A part built from it answers an SFDP that reads back to the same size
    // and erase types.
    TFlashPart Part = PartFromSfdp({0x12, 0x34, 0x56}, *Parsed);
    if (Part.Size != Parsed->Size)
        return; // larger than the programmer addresses
    const std::vector<uint8_t> Built = BuildSfdp(Part);
    const std::optional<TSfdp> Again = ReadSfdp(
        [&Built](uint32_t Address, uint32_t Count) {
            if (Address >= Built.size())
                return std::vector<uint8_t>();
            return std::vector<uint8_t>(
                Built.begin() + Address, Built.begin() + std::min<size_t>(Built.size(), size_t(Address) + Count));
        },
        Why);
    Require(Again && Again->Size == Parsed->Size && Again->Erases.size() == Part.EraseTypes().size()
        && Again->Regions == Part.Regions);
}

void Fuzz::Picture(const uint8_t* Data, size_t Size)
{
    const QImage Loaded
        = QImage::fromData(QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    if (Loaded.isNull())
        return;
    const std::string Text = DbExportText(PictureBytes(PanelCanvas(Loaded)));
    Require(std::count(Text.begin(), Text.end(), '\n') == 63);
}

void Fuzz::DecoderModel(const uint8_t* Data, size_t Size)
{
    constexpr uint64_t Ms = 1'000'000;
    TBench Bench;
    TVs1001 Chip;
    TPlayedSound Played;
    Chip.AttachSink(&Played);
    TSession Session(Bench, Bench.Clock());
    Bench.Plug(&Chip);
    PortOut(Bench, DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    TReader Input(Data, Size);
    while (!Input.AtEnd()) {
        switch (Input.Byte() % 8) {
        case 0:
            Vs1001StreamByte(Session, Input.Byte());
            break;
        case 1:
            for (int Count = Input.Byte(); Count > 0 && !Input.AtEnd(); --Count)
                Vs1001StreamByte(Session, Input.Byte());
            break;
        case 2: {
            const uint8_t Register = Input.Byte() & 0x0F;
            const uint16_t Value = static_cast<uint16_t>(Input.Byte() << 8 | Input.Byte());
            Vs1001WriteRegister(Session, Register, Value, Value & 1 ? TWordForm::OneWord : TWordForm::TwoBytes);
            break;
        }
        case 3:
            Vs1001ReadRegister(Session, Input.Byte() & 0x0F);
            break;
        case 4:
            Bench.Advance(Input.Byte() * Ms / 10);
            break;
        case 5:
            Chip.PowerOn(Bench.NowNs());
            break;
        case 6:
            Chip.SetCrystalHz(BenchCrystals[Input.Byte() % BenchCrystals.size()].Hz);
            break;
        default:
            Vs1001Reset(Session);
            break;
        }
    }
    Chip.DetachSink(&Played);
    // No more sound than the bench time it ran for and a few frames decoded
    // ahead: at most 1152 samples at 8 kHz each, slowed by the furthest a
    // CLOCKF can be taken from a 12.288 MHz crystal (26 MHz).
    const double LongestFrameSeconds = 1152.0 / 8000 * (26e6 / 12.288e6);
    Require(Played.Seconds <= double(Bench.NowNs()) / 1e9 + 4 * LongestFrameSeconds);
    Require(Chip.FifoFill() <= TVs1001::FifoSize);
}

void Fuzz::Vs10xx(const uint8_t* Data, size_t Size)
{
    constexpr uint64_t Ms = 1'000'000;
    TReader Input(Data, Size);
    const uint8_t Choice = Input.Byte();
    if (Choice & 0x80) {
        // The rest of the input as a plugin file.
        const std::vector<uint8_t> Bytes(Data + std::min<size_t>(Size, 1), Data + Size);
        try {
            const TVs10xxPlugin Plugin = ReadVs10xxPlugin(Bytes);
            size_t Writes = 0;
            ForEachPluginWrite(Plugin, [&Writes](uint8_t Register, uint16_t) {
                Require(Register < Vs10xx::RegisterCount);
                ++Writes;
            });
            Require(Writes == Plugin.Writes && Plugin.Records > 0 && Writes <= MostPluginWrites);
        } catch (const TPluginError&) {
        }
        return;
    }
    TBench Bench;
    TVs10xx Chip(Choice & 1 ? TVs10xxChip::Vs1053 : TVs10xxChip::Vs1003);
    if (Choice & 0x40) {
        // The rest as a kept state: refused with the chip unchanged, or
        // taken so that keeping it again gives what is taken once more.
        const std::vector<uint8_t> Bytes(Data + std::min<size_t>(Size, 1), Data + Size);
        const std::vector<uint8_t> Before = Chip.SavedState();
        if (!Chip.LoadState(Bytes)) {
            Require(Chip.SavedState() == Before);
            return;
        }
        const std::vector<uint8_t> Kept = Chip.SavedState();
        TVs10xx Again(Chip.Chip());
        Require(Again.LoadState(Kept) && Again.SavedState() == Kept);
        return;
    }
    Chip.SetStraps({.Gpio0High = (Choice & 4) != 0, .Gpio1High = (Choice & 2) != 0});
    Chip.PowerOn(0);
    TPlayedSound Played;
    Chip.AttachSink(&Played);
    TSession Session(Bench, Bench.Clock());
    Bench.Plug(&Chip);
    Vs10xxReset(Session);
    while (!Input.AtEnd()) {
        switch (Input.Byte() % 8) {
        case 0: {
            std::vector<uint8_t> Run(Input.Byte());
            for (uint8_t& Byte : Run)
                Byte = Input.Byte();
            Vs10xxSendData(Session, Run.data(), Run.size());
            break;
        }
        case 1: {
            const uint8_t Register = Input.Byte() & 0x0F;
            Vs10xxWriteRegister(Session, Register, static_cast<uint16_t>(Input.Byte() << 8 | Input.Byte()));
            break;
        }
        case 2:
            Vs10xxReadRegister(Session, Input.Byte() & 0x0F);
            break;
        case 3:
            Bench.Advance(Input.Byte() * Ms / 10);
            break;
        case 4:
            // A byte cut short by XDCS, or clocked with both selects low.
            ClearPortBit(Bench, DataPort, PinDC);
            SPISend(Bench, Input.Byte(), Input.Byte() % 9, 1);
            SetPortBit(Bench, DataPort, PinDC);
            break;
        case 5:
            Chip.PowerOn(Bench.NowNs());
            break;
        case 6:
            Vs10xxWriteRegister(Session, Vs10xx::Mode, static_cast<uint16_t>(Input.Byte() << 8 | Input.Byte()));
            break;
        default:
            Vs10xxReset(Session);
            break;
        }
    }
    Chip.DetachSink(&Played);
    Require(Chip.FifoFill() <= Chip.Facts().FifoBytes);
    // No more sound than the bench time, a few seconds decoded ahead and an
    // Ogg page's worth played at a cancel.
    Require(Played.Seconds <= double(Bench.NowNs()) / 1e9 + 60);
}

void Fuzz::MpegAudio(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> Bytes(Data, Size);
    Require(FindMpegAudio(Bytes, true) != TMpegSearch::NeedMore);
    FindMpegAudio(Bytes, false);
    TPieces Stream(Data, Size);
    TMpegProbedSource Probed(Stream);
    Probed.FindAudio({});
    std::vector<uint8_t> Played;
    uint8_t Buffer[8192];
    while (!Probed.AtEnd()) {
        const int64_t Count = Probed.Read(Buffer, sizeof Buffer);
        Played.insert(Played.end(), Buffer, Buffer + Count);
    }
    Require(std::equal(Played.begin(), Played.end(), Data, Data + Size));
}

void Fuzz::CliText(const uint8_t* Data, size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    Require(!HasControlCharacter(PrintableText(Text)));
    Require(!HasControlCharacter(PrintableLatin1(Text)));
    // Read back as JSON: the Latin-1 text exactly, the UTF-8 text where it
    // was UTF-8.
    const QJsonDocument Latin1 = QJsonDocument::fromJson(QByteArray::fromStdString("[" + JsonLatin1(Text) + "]"));
    Require(Latin1.isArray() && Latin1.array()[0].toString() == QString::fromLatin1(Text));
    const QJsonDocument Utf8 = QJsonDocument::fromJson(QByteArray::fromStdString("[" + JsonString(Text) + "]"));
    Require(Utf8.isArray());
    const QString Valid = QString::fromUtf8(Text);
    if (Valid.toUtf8().toStdString() == Text)
        Require(Utf8.array()[0].toString() == Valid);
    Require(Utf8ToLatin1(Latin1ToUtf8(Text)) == Text);
}

void Fuzz::DisplayModels(const uint8_t* Data, size_t Size)
{
    TReader Input(Data, Size);
    const TDisplayController Controller = DisplayControllers[Input.Byte() % DisplayControllers.size()].Controller;
    const TDisplayControllerFacts& Facts = DisplayControllerFacts(Controller);
    TDisplayPanel Panel;
    Panel.Width = 1 + Input.Byte() % Facts.RamColumns;
    Panel.Height = Facts.Colour ? 1 + Input.Byte() % Facts.RamRows : 8 * (1 + Input.Byte() % 8);
    Panel.X = Input.Byte() % (Facts.RamColumns - Panel.Width + 1);
    Panel.Y = Facts.Colour ? Input.Byte() % (Facts.RamRows - Panel.Height + 1) : 0;
    std::unique_ptr<TDisplayModel> Model;
    if (Facts.Colour)
        Model = std::make_unique<TTftController>(Controller, Panel);
    else
        Model = std::make_unique<TOledController>(Controller, Panel);
    TDisplayModel& Display = *Model;
    if (Input.Byte() & 1)
        Display.FindRunning();
    // The lines as a capture gives them: each byte the five outputs, a time
    // step before it from the next.
    uint64_t TimeNs = 0;
    while (!Input.AtEnd()) {
        const uint8_t Lines = Input.Byte();
        TimeNs += uint64_t(Input.Byte()) * (Lines & 0x80 ? 100'000 : 10);
        Display.LinesChanged(TimeNs, Lines & 0x1F);
    }
    Display.TimePassed(TimeNs + 1'000'000'000);
    for (int Y = 0; Y < Panel.Height; ++Y)
        for (int X = 0; X < Panel.Width; ++X)
            if (Display.PixelDrawn(X, Y) > 0xFFFFFF)
                std::abort();
    const std::vector<uint8_t> Saved = Display.SavedState();
    if (!Display.LoadState(Saved) || Display.SavedState() != Saved || Display.RamBytes().empty())
        std::abort();
}

void Fuzz::BenchState(const uint8_t* Data, size_t Size)
{
    if (Size > MostBenchStateBytes)
        return; // its file is refused before it is read
    const std::vector<uint8_t> Bytes(Data, Data + Size);
    TSimulatedBench Sim;
    const std::vector<uint8_t> Before = BenchStateBytes(Sim);
    TBenchState State;
    if (!State.Load(Sim, Bytes)) {
        Require(BenchStateBytes(Sim) == Before);
        return;
    }
    const std::vector<uint8_t> Kept = State.Bytes(Sim, TSimulatedBench::TDevice::None);
    Require(Kept.size() <= MostBenchStateBytes);
    TSimulatedBench Next;
    TBenchState Again;
    Require(Again.Load(Next, Kept) && Again.Bytes(Next, TSimulatedBench::TDevice::None) == Kept);
}
