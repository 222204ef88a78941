#include "DisplayDriver.h"

#include "DisplayExport.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SpiFrames.h"

#include <algorithm>
#include <stdexcept>

namespace {

using TBytes = std::vector<uint8_t>;

// Most that goes in one chip-select frame; a TFT frame is sent in pieces
// of this within one RAMWR, as the frame's bytes are made.
constexpr size_t PieceBytes = 4096;

class TDisplayBus {
public:
    explicit TDisplayBus(TSession& Session)
        : Session(Session)
        , Spi(Session.SpiFrames())
    {
    }
    // Sends what the port's frames hold.
    void Finish() { Spi.Collect(); }

    // The OLEDs take commands and their parameters with D/C low.
    void Commands(const TBytes& Bytes) { Frame(false, Bytes.data(), Bytes.size()); }
    // The TFTs take a command with D/C low and its parameters with D/C high.
    void Command(uint8_t Byte, const TBytes& Parameters = {})
    {
        Frame(false, &Byte, 1);
        if (!Parameters.empty())
            Frame(true, Parameters.data(), Parameters.size());
    }
    void Data(const uint8_t* Bytes, size_t Count) { Frame(true, Bytes, Count); }

private:
    void Frame(bool Data, const uint8_t* Bytes, size_t Count)
    {
        if (Data)
            SetPortBit(Session.Port(), DataPort, PinDC);
        else
            ClearPortBit(Session.Port(), DataPort, PinDC);
        Spi.Begin();
        Spi.Send(Bytes, Count);
        Spi.End();
    }

    TSession& Session;
    TSpiFrames& Spi;
};

bool IsSh1106(const TDisplaySetup& Setup)
{
    return Setup.Controller == TDisplayController::Sh1106;
}

uint8_t High(int Value)
{
    return static_cast<uint8_t>(Value >> 8);
}
uint8_t Low(int Value)
{
    return static_cast<uint8_t>(Value);
}

// The OLEDs' turned frame as the panel shows it, upright.
TDisplayFrame PanelFrame(const TDisplaySetup& Setup, const TDisplayFrame& Frame)
{
    const int W = Setup.Panel.Width, H = Setup.Panel.Height;
    TDisplayFrame Panel(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            switch (Setup.Rotation & 3) {
            case 1:
                Panel.Set(X, Y, Frame.At(Y, W - 1 - X));
                break;
            case 2:
                Panel.Set(X, Y, Frame.At(W - 1 - X, H - 1 - Y));
                break;
            case 3:
                Panel.Set(X, Y, Frame.At(H - 1 - Y, X));
                break;
            default:
                Panel.Set(X, Y, Frame.At(X, Y));
                break;
            }
    return Panel;
}

void OledInitialise(TDisplayBus& Bus, const TDisplaySetup& Setup)
{
    const TDisplayPanel& P = Setup.Panel;
    const auto Multiplex = static_cast<uint8_t>(P.Y + P.Height - 1);
    const uint8_t ComPins = OledComPins(P);
    if (IsSh1106(Setup))
        Bus.Commands({0xAE, 0xD5, 0x80, 0xA8, Multiplex, 0xD3, 0x00, 0x40, 0xAD, 0x8B, 0xA1, 0xC8, 0xDA, ComPins, 0x81,
            0x80, 0xD9, 0x22, 0xDB, 0x35, 0xA4, 0xA6, 0xAF});
    else
        Bus.Commands({0xAE, 0xD5, 0x80, 0xA8, Multiplex, 0xD3, 0x00, 0x40, 0x8D, 0x14, 0x20, 0x00, 0xA1, 0xC8, 0xDA,
            ComPins, 0x81, 0xCF, 0xD9, 0xF1, 0xDB, 0x40, 0x2E, 0xA4, 0xA6, 0xAF});
}

void TftInitialise(TSession& Session, TDisplayBus& Bus, const TDisplaySetup& Setup)
{
    const bool St7735 = Setup.Controller == TDisplayController::St7735;
    const uint8_t Format = Setup.Pixels == TTftPixels::Rgb666 ? (St7735 ? 0x06 : 0x66) : (St7735 ? 0x05 : 0x55);
    Bus.Command(0x11);
    Session.Clock().Pause(10);
    Bus.Command(0x3A, {Format});
    Bus.Command(0x36, {TftMadctl(Setup)});
    // IPS glass shows the RAM as drawn with inversion on.
    Bus.Command(MountOf(Setup).NormallyBlack ? 0x21 : 0x20);
    Bus.Command(0x13);
    Bus.Command(0x29);
}

} // namespace

bool IsColour(const TDisplaySetup& Setup)
{
    return DisplayControllerFacts(Setup.Controller).Colour;
}

uint32_t PanelColour(const TDisplaySetup& Setup, uint32_t Colour)
{
    return IsColour(Setup) ? Colour : OneBitColour(Colour);
}

int FrameWidth(const TDisplaySetup& Setup)
{
    return Setup.Rotation & 1 ? Setup.Panel.Height : Setup.Panel.Width;
}

int FrameHeight(const TDisplaySetup& Setup)
{
    return Setup.Rotation & 1 ? Setup.Panel.Width : Setup.Panel.Height;
}

uint8_t TftMadctl(int Rotation)
{
    static constexpr uint8_t ByRotation[4] = {0x00, 0x60, 0xC0, 0xA0};
    return ByRotation[Rotation & 3];
}

TDisplaySetup ModuleSetup(const TDisplayModule& Module, int Rotation)
{
    TDisplaySetup Setup;
    Setup.Controller = Module.Controller;
    Setup.Panel = Module.Panel;
    Setup.Rotation = Rotation;
    Setup.Mount = Module.Mount;
    return Setup;
}

TDisplayMount MountOf(const TDisplaySetup& Setup)
{
    return Setup.Mount.value_or(BareMount(Setup.Controller));
}

uint8_t TftMadctl(const TDisplaySetup& Setup)
{
    const TDisplayMount Mount = MountOf(Setup);
    return uint8_t((TftMadctl(Setup.Rotation) ^ (Mount.MirrorColumns ? 0x40 : 0) ^ (Mount.MirrorRows ? 0x80 : 0))
        | (Mount.Bgr ? 0x08 : 0));
}

// MV exchanges the axes, MX and MY mirror against the RAM's extent in the
// resolution mode the module runs in.
TTftWindow TftWindow(const TDisplaySetup& Setup)
{
    const TDisplayMount Mount = MountOf(Setup);
    const uint8_t Madctl = TftMadctl(Setup);
    const bool Exchanged = Madctl & 0x20;
    const bool MirrorColumns = Madctl & 0x40, MirrorRows = Madctl & 0x80;
    const auto Start
        = [](bool Mirrored, int Offset, int Size, int Extent) { return Mirrored ? Extent - (Offset + Size) : Offset; };
    const TDisplayPanel& P = Setup.Panel;
    const int PhysicalColumn = Start(MirrorColumns, P.X, P.Width, Mount.RamColumns);
    const int PhysicalRow = Start(MirrorRows, P.Y, P.Height, Mount.RamRows);
    return Exchanged ? TTftWindow{PhysicalRow, PhysicalColumn} : TTftWindow{PhysicalColumn, PhysicalRow};
}

std::vector<uint8_t> FrameWireBytes(const TDisplaySetup& Setup, const TDisplayFrame& Frame)
{
    if (Frame.Width != FrameWidth(Setup) || Frame.Height != FrameHeight(Setup))
        throw std::invalid_argument("a frame of " + std::to_string(Frame.Width) + " x " + std::to_string(Frame.Height)
            + " for a panel that takes " + std::to_string(FrameWidth(Setup)) + " x "
            + std::to_string(FrameHeight(Setup)));
    // The wire takes the layouts the libraries keep: the OLEDs' RAM pages,
    // the TFTs' pixels big-endian.
    if (!IsColour(Setup))
        return FrameBytes(PanelFrame(Setup, Frame), TFrameLayout::Pages);
    return FrameBytes(
        Frame, Setup.Pixels == TTftPixels::Rgb666 ? TFrameLayout::Rgb666Bytes : TFrameLayout::Rgb565Bytes);
}

void DisplayInitialise(TSession& Session, const TDisplaySetup& Setup, TDisplayTold* Told)
{
    TPortBackend& Port = Session.Port();
    // Chip select resting high; reset held low well past every chip's pulse.
    PortOut(Port, DataPort, uint8_t(1u << PinChipEnable));
    Session.Clock().Pause(1);
    SetPortBit(Port, DataPort, PinReset);
    // The TFTs take sleep out 120 ms after a reset; the OLEDs at once.
    Session.Clock().Pause(IsColour(Setup) ? 125 : 1);
    TDisplayBus Bus(Session);
    if (IsColour(Setup))
        TftInitialise(Session, Bus, Setup);
    else
        OledInitialise(Bus, Setup);
    Bus.Finish();
    if (Told)
        Told->Rotation = Setup.Rotation;
}

TFrameSent DisplaySendFrame(
    TSession& Session, const TDisplaySetup& Setup, const TDisplayFrame& Frame, TDisplayTold* Told)
{
    const TBytes Bytes = FrameWireBytes(Setup, Frame);
    TFrameSent Sent{0, Bytes.size()};
    if (Session.StopRequested())
        return Sent;
    TDisplayBus Bus(Session);
    const TDisplayPanel& P = Setup.Panel;
    if (!IsColour(Setup)) {
        if (IsSh1106(Setup)) {
            // Page addressing only: each page from the panel's first column.
            for (int Page = 0; Page < (P.Height + 7) / 8; ++Page) {
                if (Page > 0 && Session.StopRequested())
                    break;
                Bus.Commands({uint8_t(0xB0 + P.Y / 8 + Page), uint8_t(P.X & 0x0F), uint8_t(0x10 | P.X >> 4)});
                Bus.Data(Bytes.data() + size_t(Page) * size_t(P.Width), size_t(P.Width));
                Sent.Sent += size_t(P.Width);
            }
            Bus.Finish();
            return Sent;
        }
        Bus.Commands({0x21, uint8_t(P.X), uint8_t(P.X + P.Width - 1), 0x22, uint8_t(P.Y / 8),
            uint8_t((P.Y + P.Height - 1) / 8)});
        Bus.Data(Bytes.data(), Bytes.size());
        Bus.Finish();
        Sent.Sent = Bytes.size();
        return Sent;
    }
    // The window's place depends on MADCTL: a rotation chosen after the
    // set-up would land the frame unturned and cut.
    if (!Told || Told->Rotation != Setup.Rotation)
        Bus.Command(0x36, {TftMadctl(Setup)});
    if (Told)
        Told->Rotation = Setup.Rotation;
    const TTftWindow Window = TftWindow(Setup);
    const int Width = FrameWidth(Setup), Height = FrameHeight(Setup);
    const int LastColumn = Window.Column + Width - 1, LastRow = Window.Row + Height - 1;
    Bus.Command(0x2A, {High(Window.Column), Low(Window.Column), High(LastColumn), Low(LastColumn)});
    Bus.Command(0x2B, {High(Window.Row), Low(Window.Row), High(LastRow), Low(LastRow)});
    Bus.Command(0x2C);
    // One RAMWR: the pixels follow in frames of their own, D/C high
    // throughout. A window goes on being served between them on a port that
    // sends as it goes; an adapter holding its writes takes the frame whole,
    // where each flush would cost it a USB round trip.
    const bool Serve = !Session.Port().HoldsWrites();
    for (size_t At = 0; At < Bytes.size(); At += PieceBytes) {
        if (At > 0 && Session.StopRequested())
            break;
        const size_t Piece = std::min(PieceBytes, Bytes.size() - At);
        Bus.Data(Bytes.data() + At, Piece);
        Sent.Sent += Piece;
        if (Serve && At + PieceBytes < Bytes.size())
            Session.ProcessMessages();
    }
    Bus.Finish();
    return Sent;
}

TFrameSent DisplayFill(TSession& Session, const TDisplaySetup& Setup, uint32_t Colour, TDisplayTold* Told)
{
    return DisplaySendFrame(Session, Setup, TDisplayFrame(FrameWidth(Setup), FrameHeight(Setup), Colour), Told);
}

bool DisplayContrast(TSession& Session, const TDisplaySetup& Setup, uint8_t Contrast)
{
    if (IsColour(Setup))
        return false;
    TDisplayBus Bus(Session);
    Bus.Commands({0x81, Contrast});
    Bus.Finish();
    return true;
}

void DisplayInvert(TSession& Session, const TDisplaySetup& Setup, bool Inverted)
{
    TDisplayBus Bus(Session);
    if (!IsColour(Setup)) {
        Bus.Commands({Inverted ? uint8_t(0xA7) : uint8_t(0xA6)});
    } else {
        Bus.Command(Inverted != MountOf(Setup).NormallyBlack ? 0x21 : 0x20);
    }
    Bus.Finish();
}
