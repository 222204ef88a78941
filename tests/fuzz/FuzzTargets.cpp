#include "FuzzTargets.h"

#include "decoder/DecoderTransactions.h"
#include "lcd/GraphicConverter.h"
#include "lcd/PanelPicture.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/BenchCrystals.h"
#include "sim/SpiFlash.h"
#include "sim/Vs1001.h"
#include "spi/CommandSetFile.h"
#include "spi/FlashProgrammer.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdlib>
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
    const std::vector<uint8_t> Read = FlashRead(Session, 0, Length);
    Require(std::equal(Read.begin(), Read.end(), Data));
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
