// Modelled time and USB round trips of each adapter model for the work that
// matters: an LCD frame, an SSD1306 and an ILI9341 frame, a 32-byte MP3 burst with its DREQ read, playback at
// the bit rates each should carry, and a 1 MiB flash read and write with
// verify, each beside its physical limit: the adapter's SPI clock for the
// bytes that must cross, and the part's typical program and erase times. The
// models' figures and where they come from are in their headers
// (tests/support/MpsseModel.h, Ch341aModel.h, GpioModel.h).
//   korvane_adapter_times
#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/Player.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/Vs10xxPlayer.h"
#include "decoder/Vs10xxTransactions.h"
#include "display/DisplayDriver.h"
#include "flash/FlashProgrammer.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "support/AdapterRig.h"
#include "support/MemorySource.h"
#include "support/Mp3Reference.h"
#include "support/RandomData.h"

#include <cstdio>
#include <random>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TMeasured {
    uint64_t RoundTrips;
    uint64_t Transfers;
    double Ms;
};

class TRun {
public:
    TRun(TAdapterKind Kind, TDevice Device)
        : Rig(Kind)
        , Session(*Rig.Backend, Rig.Clock())
    {
        Rig.Sim.Pin(Device);
        OpenPortAccess(Session);
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        Session.Port().Flush();
    }
    template <typename TWork> TMeasured Measure(TWork Work)
    {
        const uint64_t Trips = Rig.RoundTrips(), Transfers = Rig.Transfers(), Start = Rig.NowNs();
        Work();
        Session.Port().Flush();
        return {Rig.RoundTrips() - Trips, Rig.Transfers() - Transfers, (Rig.NowNs() - Start) / 1e6};
    }

    TAdapterRig Rig;
    TSession Session;
};

void Print(const char* What, const TMeasured& Figure)
{
    std::printf("  %-34s %8llu round trips %8llu transfers %12.3f ms\n", What,
        static_cast<unsigned long long>(Figure.RoundTrips), static_cast<unsigned long long>(Figure.Transfers),
        Figure.Ms);
}

size_t DryRuns(const TRun& Run)
{
    size_t Dry = 0;
    for (const TBenchLogEntry& Entry : Run.Rig.Sim.Log.Entries())
        if (BenchLogLine(Entry).find("ran dry") != std::string::npos)
            ++Dry;
    return Dry;
}

// A whole file played: how often and for how long the decoder ran dry, as
// the bench log says.
void Playback(TAdapterKind Kind, const char* File)
{
    TRun Run(Kind, TDevice::Decoder);
    Vs1001Initialise(Run.Session, TCrystal::Mhz24_576);
    Run.Rig.Sim.Log.Clear();
    TMemorySource Source(ReadWholeFile(std::string(KORVANE_FIXTURES) + "/" + File));
    TUnattendedPlayerHost Host(Run.Session);
    const TMeasured Figure = Run.Measure([&] { PlayStream(Run.Session, Source, Host); });
    const size_t Dry = DryRuns(Run);
    std::printf("  play %-29s %8llu round trips, %.0f ms, ran dry %zu times\n", File,
        static_cast<unsigned long long>(Figure.RoundTrips), Figure.Ms, Dry);
}

// The VS1003 and VS1053b: a burst framed by XDCS, the bytes a second that
// makes (beside the SPI clock's, where the adapter has an engine), and the
// highest bit rate of our fixtures each plays to its end without running dry.
void NewerPlayback(TAdapterKind Kind, double NsPerByte)
{
    static constexpr std::pair<const char*, unsigned> Files[]
        = {{"tone-44100-stereo-320k.mp3", 320}, {"tone-44100-stereo-256k.mp3", 256},
            {"tone-48000-stereo-192k.mp3", 192}, {"tone-44100-stereo-128k.mp3", 128}, {"tone-22050-mono-64k.mp3", 64}};
    for (const TVs10xxChip Chip : {TVs10xxChip::Vs1003, TVs10xxChip::Vs1053}) {
        const char* Name = Vs10xxFactsOf(Chip).Name;
        TRun Run(Kind, TSimulatedBench::DeviceOf(Chip));
        Vs10xxInitialise(Run.Session, Chip);
        const std::vector<uint8_t> Zeros(32, 0);
        const TMeasured Burst = Run.Measure([&] {
            GetPortBit(Run.Session.Port(), StatusPort, PinDataRequest);
            Vs10xxSendData(Run.Session, Zeros.data(), Zeros.size());
        });
        Print((std::string(Name) + " burst (DREQ read + 32 bytes)").c_str(), Burst);
        const double StreamKbps = 32 * 8 / Burst.Ms;
        std::printf("  %-34s %44.1f kbit/s\n", (std::string(Name) + " stream bit-banged").c_str(), StreamKbps);
        if (NsPerByte > 0)
            std::printf("  %-34s %44.1f kbit/s  (bit-banged: %.2f of it)\n", "limit: SPI clock", 8e6 / NsPerByte,
                StreamKbps / (8e6 / NsPerByte));
        for (const auto& [File, Kbps] : Files) {
            TRun Player(Kind, TSimulatedBench::DeviceOf(Chip));
            Vs10xxInitialise(Player.Session, Chip);
            Player.Rig.Sim.Log.Clear();
            TMemorySource Source(ReadWholeFile(std::string(KORVANE_FIXTURES) + "/" + File));
            TUnattendedPlayerHost Host(Player.Session);
            const TMeasured Figure
                = Player.Measure([&] { PlayStream(Player.Session, Source, Host, Vs10xxWire(Player.Session, Chip)); });
            const size_t Dry = DryRuns(Player);
            std::printf("  %s play %-26s %8llu round trips, %.0f ms, ran dry %zu times\n", Name, File,
                static_cast<unsigned long long>(Figure.RoundTrips), Figure.Ms, Dry);
            if (Dry == 0) {
                std::printf("  %-34s %44u kbit/s\n", (std::string(Name) + " highest bit rate played").c_str(), Kbps);
                break;
            }
        }
    }
}

void Limit(const char* What, double LimitMs, const TMeasured& Figure)
{
    std::printf("  %-34s %44.3f ms  (ours %.2fx)\n", What, LimitMs, Figure.Ms / LimitMs);
}

// 1 MiB of new data over a chip full of other data, and a read, on the
// default part; NsPerByte is the adapter's SPI clock for a byte.
void Flash(TAdapterKind Kind, double NsPerByte)
{
    TRun Run(Kind, TDevice::SpiFlash);
    const std::vector<uint8_t> Old = RandomData(1u << 20, 2);
    Run.Rig.Sim.Flash.LoadImage(Old.data(), Old.size());
    const std::vector<uint8_t> Data = RandomData(1u << 20, 1);
    TFlashBus Bus(Run.Session);
    TFlashProgrammer Programmer(Run.Session, IdentifyFlashChip(Bus, ""), 3000);
    const TFlashPart& Part = Programmer.Part();
    TFlashPlan Plan;
    const TMeasured Written = Run.Measure([&] {
        Plan = Programmer.PlanWrite({{0, Data}});
        Programmer.Execute(Plan);
        if (Programmer.Verify(0, Data))
            std::printf("  the write did not verify\n");
    });
    const TMeasured Read = Run.Measure([&] { Programmer.Read(0, 1u << 20); });
    Print("flash write + verify, 1 MiB", Written);
    const double BytesMs = double(Plan.ReadLength() + Plan.ProgrammedBytes() + Data.size()) * NsPerByte / 1e6;
    double EraseMs = 0;
    for (const TPlannedErase& Erase : Plan.Erases)
        for (const TEraseType& Type : Part.EraseTypes())
            EraseMs += Erase.Chip ? 0 : Type.Size == Erase.Size ? Type.TypicalMs : 0;
    if (!Plan.Erases.empty() && Plan.Erases.front().Chip)
        EraseMs = Part.ChipEraseTypicalMs;
    std::printf("  (the plan: %s)\n", PlanText(Part, Plan).c_str());
    if (NsPerByte > 0)
        Limit("limit: SPI clock + tPP + erases", BytesMs + EraseMs + Plan.Pages.size() * Part.ProgramTypicalUs / 1e3,
            Written);
    Print("flash read, 1 MiB", Read);
    if (NsPerByte > 0)
        Limit("limit: SPI clock", (1u << 20) * NsPerByte / 1e6, Read);
}

// A whole frame to each display, set up first; the bytes that must cross are
// the frame's and its window's.
void DisplayFrames(TAdapterKind Kind, double NsPerByte)
{
    for (const TDisplayController Controller : {TDisplayController::Ssd1306, TDisplayController::Ili9341}) {
        TRun Run(Kind, TDevice::Display);
        const TDisplaySetup Setup{Controller, DefaultPanel(Controller)};
        Run.Rig.Sim.ChooseDisplay(Controller, Setup.Panel);
        DisplayInitialise(Run.Session, Setup);
        TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
        for (size_t I = 0; I < Frame.Pixels.size(); ++I)
            Frame.Pixels[I] = uint32_t(I * 2654435761u) & 0xFFFFFF;
        const TMeasured Sent = Run.Measure([&] { DisplaySendFrame(Run.Session, Setup, Frame); });
        const size_t Bytes = FrameWireBytes(Setup, Frame).size() + (IsColour(Setup) ? 11 : 6);
        const std::string What
            = std::string(DisplayControllerFacts(Controller).Title) + " frame (" + std::to_string(Bytes) + " bytes)";
        Print(What.c_str(), Sent);
        if (NsPerByte > 0)
            Limit("limit: SPI clock", double(Bytes) * NsPerByte / 1e6, Sent);
        // A full-speed device's replies are polled once a 1 ms frame: the
        // SPI stream's answers, which must be read, end on a frame boundary.
        if (Kind == TAdapterKind::Ch341a)
            Limit("limit: SPI clock + the 1 ms USB frame", double(Bytes) * NsPerByte / 1e6 + 1, Sent);
        for (const TBenchLogEntry& Entry : Run.Rig.Sim.Log.Entries())
            std::printf("  the display's log: %s\n", BenchLogLine(Entry).c_str());
    }
}

void Adapter(TAdapterKind Kind, const char* Name, const char* Playable)
{
    std::printf("%s\n", Name);
    const double NsPerByte = Kind == TAdapterKind::Ftdi ? 800 : Kind == TAdapterKind::Ch341a ? 8 * 714 : 0;
    {
        TRun Run(Kind, TDevice::Lcd);
        LcdInitialise(Run.Session);
        std::array<uint8_t, 504> Frame{};
        for (size_t I = 0; I < Frame.size(); ++I)
            Frame[I] = static_cast<uint8_t>(I * 13);
        Print("LCD frame (address + 504 bytes)", Run.Measure([&] { LcdSendScreen(Run.Session, Frame); }));
    }
    {
        TRun Run(Kind, TDevice::Decoder);
        Vs1001Initialise(Run.Session, TCrystal::Mhz24_576);
        Print("MP3 burst (DREQ read + 32 bytes)", Run.Measure([&] {
            GetPortBit(Run.Session.Port(), StatusPort, PinDataRequest);
            for (int I = 0; I < 32; ++I)
                Vs1001StreamByte(Run.Session, 0);
        }));
    }
    // The limit rows for the adapters with an SPI engine: GPIO has no clock
    // of its own.
    DisplayFrames(Kind, NsPerByte);
    Playback(Kind, Playable);
    NewerPlayback(Kind, NsPerByte);
    Flash(Kind, NsPerByte);
}

} // namespace

int main()
{
    Adapter(TAdapterKind::Ftdi, "FT232H (MPSSE, USB 2.0 high speed)", "tone-44100-stereo-320k.mp3");
    Adapter(TAdapterKind::Ch341a, "CH341A (USB 1.1 full speed)", "tone-44100-stereo-128k.mp3");
    Adapter(TAdapterKind::Gpio, "Linux GPIO (character device)", "tone-44100-stereo-320k.mp3");
    return 0;
}
