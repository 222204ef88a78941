// Every adapter puts the same line changes on the wire as the parallel port,
// in the same order, for the pages' work done by the cores; only the timing
// differs. The flash programmer's frames go by the adapters' own SPI engines:
// the same bytes on the wire, the same results.
#include "decoder/DecoderControl.h"
#include "decoder/Player.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "spi/DataItems.h"
#include "support/AdapterRig.h"
#include "support/FlashJobs.h"
#include "support/LineChanges.h"
#include "support/MemorySource.h"
#include "support/Mp3Reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TQuietHost final : TDataItemHost {
    std::string DataField(int) override { return "05"; }
    uint8_t ReadWordBits() override { return 8; }
    void AddInputLine(const std::string& Line) override { Lines.push_back(Line); }
    void SetGaugeRange(int, int) override { }
    void SetGaugeProgress(int) override { }
    std::vector<std::string> Lines;
};

// A run of some work on one session: what it leaves on the bench and reads.
struct TOutcome {
    std::vector<uint8_t> Lines;
    std::array<uint8_t, 504> LcdRam{};
    std::vector<int16_t> Pcm;
    std::vector<std::string> Read;
    std::vector<uint8_t> Flash;
};

using TWork = std::function<void(TSession&, std::vector<std::string>& Read)>;

TOutcome Outcome(TSimulatedBench& Sim, TPcmRecorder& Sound, const std::vector<std::string>& Read)
{
    TOutcome Result;
    Result.Lines = OutputStates(Sim.Bench.Trace());
    Result.LcdRam = Sim.Lcd.Ram();
    Result.Pcm = Sound.Samples;
    Result.Read = Read;
    Result.Flash = Sim.Flash.Memory();
    return Result;
}

void Prepare(TSimulatedBench& Sim, TDevice Device, TPcmRecorder& Sound)
{
    Sim.Pin(Device);
    Sim.Decoder.AttachSink(&Sound);
    Sim.Bench.SetRecording(true);
}

TOutcome OnPlainBench(TDevice Device, const TWork& Work)
{
    TSimulatedBench Sim;
    TPcmRecorder Sound;
    Prepare(Sim, Device, Sound);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    std::vector<std::string> Read;
    Work(Session, Read);
    Sim.Decoder.DetachSink(&Sound);
    return Outcome(Sim, Sound, Read);
}

TOutcome OnAdapter(TAdapterKind Kind, TDevice Device, const TWork& Work, TAdapterRig* Keep = nullptr)
{
    TAdapterRig Own(Kind);
    TAdapterRig& Rig = Keep ? *Keep : Own;
    TPcmRecorder Sound;
    Prepare(Rig.Sim, Device, Sound);
    TSession Session(*Rig.Backend, Rig.Clock());
    EXPECT_TRUE(OpenPortAccess(Session)) << Rig.Backend->OpenFailure();
    PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
    std::vector<std::string> Read;
    Work(Session, Read);
    ClosePortAccess(Session);
    Rig.Sim.Decoder.DetachSink(&Sound);
    return Outcome(Rig.Sim, Sound, Read);
}

struct TLineCase {
    const char* Name;
    TDevice Device;
    TWork Work;
    // The sound lasts as long as the work took: only as much as both made
    // is compared.
    bool SoundTimed = false;
};

const TLineCase LineCases[] = {
    {"LcdInitAndFrame", TDevice::Lcd,
        [](TSession& S, std::vector<std::string>&) {
            LcdInitialise(S);
            std::array<uint8_t, 504> Picture{};
            for (size_t I = 0; I < Picture.size(); ++I)
                Picture[I] = static_cast<uint8_t>(I * 37 + 11);
            LcdSendScreen(S, Picture);
            LcdSendSetting(S, LcdCommand::Vop + 60);
            LcdSendMode(S, 3);
        }},
    {"DataItemsReadTheFlashId", TDevice::SpiFlash,
        [](TSession& S, std::vector<std::string>& Read) {
            TQuietHost Host;
            SendDataList(S, {"9F", "R3"}, 1, Host);
            SendDataList(S, {"05", "V1", "R2"}, 0, Host);
            Read = Host.Lines;
        }},
    {"DecoderControl", TDevice::Decoder,
        [](TSession& S, std::vector<std::string>& Read) {
            Vs1001Initialise(S, TCrystal::Mhz24_576);
            Vs1001SetVolume(S, 20, 40);
            Vs1001SineTest(S, true);
            S.Clock().Pause(20);
            Vs1001SineTest(S, false);
            Read = {ReadDecodeTime(S), ReadStreamInfo(S)};
        },
        true},
    {"Playback", TDevice::Decoder,
        [](TSession& S, std::vector<std::string>&) {
            Vs1001Initialise(S, TCrystal::Mhz24_576);
            TMemorySource Source(ReadWholeFile(KORVANE_FIXTURES "/tone-8000-mono-8k.mp3"));
            TUnattendedPlayerHost Host(S);
            PlayStream(S, Source, Host);
        }},
};

struct TAdapterLineCase {
    TAdapterKind Kind;
    const TLineCase* Case;
};

void PrintTo(const TAdapterLineCase& Case, std::ostream* Out)
{
    *Out << AdapterName(Case.Kind) << "_" << Case.Case->Name;
}

class AdapterLines : public ::testing::TestWithParam<TAdapterLineCase> { };

TEST_P(AdapterLines, TheSameLineChangesInTheSameOrderAndTheSameResults)
{
    const TLineCase& Case = *GetParam().Case;
    const TOutcome Plain = OnPlainBench(Case.Device, Case.Work);
    const TOutcome Adapter = OnAdapter(GetParam().Kind, Case.Device, Case.Work);
    ASSERT_GT(Plain.Lines.size(), 10u);
    EXPECT_EQ(Adapter.Lines, Plain.Lines);
    EXPECT_EQ(Adapter.LcdRam, Plain.LcdRam);
    EXPECT_EQ(Adapter.Read, Plain.Read);
    if (Case.SoundTimed) {
        const size_t Both = std::min(Adapter.Pcm.size(), Plain.Pcm.size());
        ASSERT_GT(Both, 100u);
        EXPECT_TRUE(std::equal(Adapter.Pcm.begin(), Adapter.Pcm.begin() + std::ptrdiff_t(Both), Plain.Pcm.begin()));
    } else {
        EXPECT_EQ(Adapter.Pcm, Plain.Pcm);
    }
}

std::vector<TAdapterLineCase> AllLineCases()
{
    std::vector<TAdapterLineCase> Cases;
    for (const TAdapterKind Kind : {TAdapterKind::Ftdi, TAdapterKind::Ch341a, TAdapterKind::Gpio})
        for (const TLineCase& Case : LineCases)
            Cases.push_back({Kind, &Case});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterLines, ::testing::ValuesIn(AllLineCases()),
    [](const ::testing::TestParamInfo<TAdapterLineCase>& Info) {
        return std::string(AdapterName(Info.param.Kind)) + "_" + Info.param.Case->Name;
    });

// The flash programmer through each adapter: its own SPI engine where it has
// one, bit-banged on GPIO; the same bytes on the wire in the same frames, and
// the chip ends up holding the same.
class AdapterFlash : public ::testing::TestWithParam<TAdapterKind> { };

TEST_P(AdapterFlash, TheProgrammerPutsTheSameBytesOnTheWireAndGetsTheSameResults)
{
    std::mt19937 Generator(7);
    std::vector<uint8_t> Data(5000);
    for (uint8_t& Byte : Data)
        Byte = static_cast<uint8_t>(Generator());
    const TWork Work = [&Data](TSession& S, std::vector<std::string>& Read) {
        const auto Id = ReadFlashId(S);
        Read.push_back(std::to_string(Id[0]) + " " + std::to_string(Id[1]) + " " + std::to_string(Id[2]));
        WriteFlash(S, 0x1F80, Data, 3000);
        const auto Back = ReadFlash(S, 0x1F80, uint32_t(Data.size()));
        Read.push_back(Back == Data ? "read back whole" : "read back differs");
        EraseFlash(S, 0x5000, 1);
    };
    TSimulatedBench Plain;
    // The bytes each frame sends: SI while the chip answers is no byte of
    // its (ID 9F and status 05 send one, read 03 four). How often the busy
    // bit is polled depends on the timing: runs of status reads count as one.
    const auto Frames = [](TSimulatedBench& Sim) {
        std::vector<std::vector<uint8_t>> Frames;
        for (auto Frame : FramesSent(Sim.Bench.Trace())) {
            const size_t Sent = Frame.front() == 0x03            ? 4
                : Frame.front() == 0x9F || Frame.front() == 0x05 ? 1
                                                                 : Frame.size();
            Frame.resize(std::min(Sent, Frame.size()));
            if (Frames.empty() || Frame != Frames.back() || Frame.front() != 0x05)
                Frames.push_back(Frame);
        }
        return Frames;
    };
    std::vector<std::vector<uint8_t>> PlainFrames;
    TOutcome Expected;
    {
        TPcmRecorder Sound;
        Prepare(Plain, TDevice::SpiFlash, Sound);
        TSession Session(Plain.Bench, Plain.Bench.Clock());
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        Work(Session, Expected.Read);
        PlainFrames = Frames(Plain);
        Expected.Flash = Plain.Flash.Memory();
    }
    TAdapterRig Rig(GetParam());
    const TOutcome Adapter = OnAdapter(GetParam(), TDevice::SpiFlash, Work, &Rig);
    EXPECT_EQ(Adapter.Read, Expected.Read);
    EXPECT_EQ(Adapter.Read.back(), "read back whole");
    EXPECT_EQ(Adapter.Flash, Expected.Flash);
    ASSERT_GT(PlainFrames.size(), 20u);
    EXPECT_EQ(Frames(Rig.Sim), PlainFrames) << "the same bytes sent, frame by frame";
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterFlash,
    ::testing::Values(TAdapterKind::Ftdi, TAdapterKind::Ch341a, TAdapterKind::Gpio),
    [](const ::testing::TestParamInfo<TAdapterKind>& Info) { return std::string(AdapterName(Info.param)); });

} // namespace
