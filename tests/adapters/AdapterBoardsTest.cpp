// The adapters as the real boards behave, against models that are strict
// where the devices are: the CH341A's replies drained as they come, lines
// that never glitch at open, the bus let go after a flash command however it
// ends, the FT2232D and the FT4232H's channels told apart, the CH341A's
// stream mode set, and bit-banged lines held as long as the LCD needs.
#include "adapters/Ch341a.h"
#include "cli/Cli.h"
#include "decoder/DecoderControl.h"
#include "decoder/DecoderTransactions.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/SpiFrames.h"
#include "port/StopSignals.h"
#include "support/AdapterRig.h"
#include "support/FlashJobs.h"
#include "support/RandomData.h"
#include "support/StoppingLink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TDevice = TSimulatedBench::TDevice;

// A picture for the LCD that sets every bit somewhere.
std::array<uint8_t, 504> TestFrame(unsigned Step)
{
    std::array<uint8_t, 504> Frame{};
    for (size_t I = 0; I < Frame.size(); ++I)
        Frame[I] = static_cast<uint8_t>(I * Step + 1);
    return Frame;
}

// A session on an adapter's backend, the device plugged and the port open.
struct TOpenRig {
    TOpenRig(TAdapterRig& Rig, TDevice Device)
        : Rig(Rig)
        , Session(*Rig.Backend, Rig.Clock())
    {
        Rig.Sim.Pin(Device);
        Opened = OpenPortAccess(Session);
    }
    ~TOpenRig() { ClosePortAccess(Session); }
    TAdapterRig& Rig;
    TSession Session;
    bool Opened = false;
};

struct TStrictWork {
    const char* Name;
    TDevice Device;
    std::function<void(TOpenRig&)> Work;
};

const TStrictWork StrictWorks[] = {
    {"FlashRead1MiB", TDevice::SpiFlash,
        [](TOpenRig& Open) {
            const std::vector<uint8_t> Image = RandomData(1u << 20, 5);
            Open.Rig.Sim.Flash.LoadImage(Image.data(), Image.size());
            EXPECT_EQ(ReadFlash(Open.Session, 0, 1u << 20), Image);
        }},
    {"FlashWriteAndVerify64KiB", TDevice::SpiFlash,
        [](TOpenRig& Open) {
            const std::vector<uint8_t> Data = RandomData(1u << 16, 6);
            WriteFlash(Open.Session, 0x20000, Data, 3000);
            EXPECT_EQ(VerifyFlash(Open.Session, 0x20000, Data), std::nullopt);
            EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Open.Rig.Sim.Flash.Memory().begin() + 0x20000));
        }},
    {"LcdFrame", TDevice::Lcd,
        [](TOpenRig& Open) {
            LcdInitialise(Open.Session);
            const auto Frame = TestFrame(29);
            LcdSendScreen(Open.Session, Frame);
            Open.Session.Port().Flush();
            EXPECT_EQ(Open.Rig.Sim.Lcd.Ram(), Frame);
        }},
    {"Mp3Burst", TDevice::Decoder,
        [](TOpenRig& Open) {
            Vs1001Initialise(Open.Session, TCrystal::Mhz24_576);
            EXPECT_TRUE(GetPortBit(Open.Session.Port(), StatusPort, PinDataRequest));
            for (int I = 0; I < 32; ++I)
                Vs1001StreamByte(Open.Session, 0);
            EXPECT_TRUE(GetPortBit(Open.Session.Port(), StatusPort, PinDataRequest)) << "the next burst's DREQ read";
            EXPECT_TRUE(Open.Rig.Sim.Log.Entries().empty()) << BenchLogLine(Open.Rig.Sim.Log.Entries().front());
        }},
};

class StrictCh341a : public ::testing::TestWithParam<TStrictWork> { };

TEST_P(StrictCh341a, WorksWithRepliesDrainedAsTheyCome)
{
    TAdapterRig Rig(TAdapterKind::Ch341a);
    TOpenRig Open(Rig, GetParam().Device);
    ASSERT_TRUE(Open.Opened) << Rig.Backend->OpenFailure();
    GetParam().Work(Open);
    EXPECT_TRUE(Rig.Ch341a->UnknownCommands.empty());
}

INSTANTIATE_TEST_SUITE_P(Adapters, StrictCh341a, ::testing::ValuesIn(StrictWorks),
    [](const ::testing::TestParamInfo<TStrictWork>& Info) { return std::string(Info.param.Name); });

// The CH341A as the backend once drove it: the whole OUT transfer sent before
// any reply was read. A link that hides the draining brings it back.
class TSendWholeThenRead final : public TUsbLink {
public:
    explicit TSendWholeThenRead(std::unique_ptr<TUsbLink> Inner)
        : Inner(std::move(Inner))
    {
    }
    std::string Open() override { return Inner->Open(); }
    void Close() override { Inner->Close(); }
    void Write(const uint8_t* Bytes, size_t Count) override { Inner->Write(Bytes, Count); }
    void Read(uint8_t* Bytes, size_t Count) override { Inner->Read(Bytes, Count); }
    std::string Describe() const override { return Inner->Describe(); }

private:
    std::unique_ptr<TUsbLink> Inner;
};

TEST(StrictCh341aModel, AReadSentWholeBeforeItsRepliesTimesOut)
{
    TSimulatedBench Sim;
    Sim.Pin(TDevice::SpiFlash);
    TCh341aBackend Backend(std::make_unique<TSendWholeThenRead>(std::make_unique<TCh341aModel>(Sim)));
    TSession Session(Backend, Sim.Bench.Clock());
    ASSERT_TRUE(OpenPortAccess(Session));
    EXPECT_EQ(ReadFlashId(Session), (std::array<uint8_t, 3>{0xEF, 0x40, 0x14})) << "one packet still works";
    try {
        ReadFlash(Session, 0, 4096);
        ADD_FAILURE() << "a 4 KiB read sent whole went through";
    } catch (const TPortError& Error) {
        EXPECT_STREQ(Error.what(), "CH341A (USB 1:9, model) failed while sending: Operation timed out");
    }
}

// What the pins did through one run of korvane-cli.
struct TPinsAfter {
    int Code = -1;
    std::string Err;
    std::optional<bool> FirstChipEnable;
    bool AnyDriven = true;
    std::optional<bool> ChipEnableWhenReleased;
    uint8_t Levels = 0;
    unsigned UartWithLinesDriven = 0;
};

class TScratch {
public:
    TScratch()
        : Folder(std::filesystem::temp_directory_path() / ("korvane-boards-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Folder);
        const std::vector<uint8_t> Data = RandomData(5000, 8);
        std::ofstream(At("data.bin"), std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 5000);
    }
    ~TScratch() { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }

private:
    std::filesystem::path Folder;
};

TPinsAfter RunOnAdapter(TAdapterKind Kind, TDevice Device, std::vector<std::string> Arguments, TAdapterFault Fault = {})
{
    TAdapterRig Rig(Kind, Fault);
    Rig.Sim.Pin(Device);
    std::ostringstream Out, Err;
    TPinsAfter After;
    After.Code = RunCliOnPort(*Rig.Backend, Rig.Clock(), Arguments, Out, Err);
    After.Err = Err.str();
    const TAdapterBench& Bench = Rig.Mpsse ? Rig.Mpsse->Bench : Rig.Ch341a->Bench;
    After.FirstChipEnable = Bench.FirstChipEnableDriven;
    After.AnyDriven = Bench.AnyDriven;
    After.ChipEnableWhenReleased = Bench.ChipEnableWhenReleased;
    After.Levels = Bench.Driven();
    After.UartWithLinesDriven = Rig.Mpsse ? Rig.Mpsse->UartWithLinesDriven : 0;
    return After;
}

struct TEndCase {
    const char* Name;
    TDevice Device;
    std::vector<std::string> Arguments; // "{dir}" for the scratch folder
    int Code;
    bool FlashCommand;
    TAdapterFault Fault;
};

const TEndCase EndCases[] = {
    {"FlashId", TDevice::SpiFlash, {"flash", "id"}, 0, true, {}},
    {"FlashRead", TDevice::SpiFlash, {"flash", "read", "{dir}/out.bin", "--length", "9000"}, 0, true, {}},
    {"FlashWrite", TDevice::SpiFlash, {"flash", "write", "{dir}/data.bin", "--offset", "0x3000"}, 0, true, {}},
    {"FlashVerifyFails", TDevice::SpiFlash, {"flash", "verify", "{dir}/data.bin"}, 1, true, {}},
    {"FlashWriteTimesOut", TDevice::SpiFlash, {"flash", "write", "{dir}/data.bin"}, 3, true,
        {TAdapterFault::TKind::SilentAfterBytes, 4000}},
    {"LcdInit", TDevice::Lcd, {"lcd", "init"}, 0, false, {}},
    {"DecoderInit", TDevice::Decoder, {"decoder", "init"}, 0, false, {}},
    {"SpiSend", TDevice::SpiFlash, {"spi", "send", "9F", "R3"}, 0, false, {}},
};

struct TEndRun {
    TAdapterKind Kind;
    const TEndCase* Case;
};

class LinesAtOpenAndEnd : public ::testing::TestWithParam<TEndRun> { };

// Chip enable is high the first time it is driven; a flash command ends with
// chip enable high and then every line an input, a page command with the
// resting levels driven; the FTDI never goes back to its UART with a line
// driven.
TEST_P(LinesAtOpenAndEnd, NeverGlitchAndLetGoAfterAFlashCommand)
{
    const TEndCase& Case = *GetParam().Case;
    TScratch Scratch;
    std::vector<std::string> Arguments;
    for (std::string Argument : Case.Arguments) {
        if (const size_t Mark = Argument.find("{dir}"); Mark != std::string::npos)
            Argument.replace(Mark, 5, Scratch.At(""));
        Arguments.push_back(Argument);
    }
    const TPinsAfter After = RunOnAdapter(GetParam().Kind, Case.Device, Arguments, Case.Fault);
    EXPECT_EQ(After.Code, Case.Code) << After.Err;
    EXPECT_EQ(After.FirstChipEnable, std::optional<bool>(true)) << "chip enable was first driven low";
    EXPECT_EQ(After.UartWithLinesDriven, 0u);
    if (Case.FlashCommand) {
        EXPECT_FALSE(After.AnyDriven) << "a line is still driven";
        EXPECT_EQ(After.ChipEnableWhenReleased, std::optional<bool>(true)) << "released with chip enable low";
    } else {
        EXPECT_TRUE(After.AnyDriven) << "the resting levels were let go";
        EXPECT_EQ(After.Levels & (1u << PinChipEnable | 1u << PinReset), 1u << PinChipEnable | 1u << PinReset);
    }
}

std::vector<TEndRun> AllEndRuns()
{
    std::vector<TEndRun> Runs;
    for (const TAdapterKind Kind : {TAdapterKind::Ftdi, TAdapterKind::Ch341a})
        for (const TEndCase& Case : EndCases)
            Runs.push_back({Kind, &Case});
    return Runs;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, LinesAtOpenAndEnd, ::testing::ValuesIn(AllEndRuns()), [](const ::testing::TestParamInfo<TEndRun>& Info) {
        return std::string(AdapterName(Info.param.Kind)) + "_" + Info.param.Case->Name;
    });

TEST(LinesAtTheEnd, AFlashWriteStoppedBySignalLetsGoOfTheBus)
{
    TScratch Scratch;
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        CatchStopSignals();
        TSimulatedBench Sim;
        Sim.Pin(TDevice::SpiFlash);
        auto Model = std::make_unique<TCh341aModel>(Sim);
        TCh341aModel& Seen = *Model;
        TCh341aBackend Backend(std::make_unique<TStoppingLink>(std::move(Model), 3));
        std::ostringstream Out, Err;
        const int Code = RunCliOnPort(
            Backend, Seen.Bench.Clock(), {"flash", "write", Scratch.At("data.bin"), "--offset", "0x8000"}, Out, Err);
        const bool Released = !Seen.Bench.AnyDriven && Seen.Bench.ChipEnableWhenReleased == std::optional<bool>(true)
            && Seen.Bench.FirstChipEnableDriven == std::optional<bool>(true);
        _exit(Code == 130 && Released ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "the stopped write did not end with exit 130 and the bus let go";
}

TEST(Ft2232d, ReadsTheFlashIdWithNoStrayBytes)
{
    TAdapterRig Rig(TAdapterKind::Ftdi, {}, TFtdiModelChip::Ft2232d);
    TOpenRig Open(Rig, TDevice::SpiFlash);
    ASSERT_TRUE(Open.Opened) << Rig.Backend->OpenFailure();
    EXPECT_EQ(ReadFlashId(Open.Session), (std::array<uint8_t, 3>{0xEF, 0x40, 0x14}));
    EXPECT_EQ(ReadFlashStatus(Open.Session), 0);
    EXPECT_EQ(Rig.Mpsse->BadCommands, std::vector<uint8_t>{0xAB}) << "only the echo that finds the MPSSE in step";
}

// One MPSSE command clocks at most 64 KiB: a longer send, read or pause goes
// as several, each with its own length, and the chip sees one frame. The
// flash's answer and its write enable kept across the pause show that the
// model read every command where it began.
class FtdiLongTransfers : public ::testing::TestWithParam<TFtdiModelChip> { };

TEST_P(FtdiLongTransfers, AreCutIntoCommandsTheChipSeesAsOne)
{
    TAdapterRig Rig(TAdapterKind::Ftdi, {}, GetParam());
    TOpenRig Open(Rig, TDevice::SpiFlash);
    ASSERT_TRUE(Open.Opened) << Rig.Backend->OpenFailure();
    const size_t Skipped = 65536 + 4, Read = 65536 + 300;
    const std::vector<uint8_t> Data = RandomData(Skipped + Read, 48);
    WriteFlash(Open.Session, 0, Data);
    TSpiFrames& Frames = *Rig.Backend->NativeSpi();
    const uint8_t ReadData[] = {0x03, 0, 0, 0};
    const std::vector<uint8_t> Ignored(Skipped, 0xA5);
    std::vector<uint8_t> Back(Read);
    Frames.Begin();
    Frames.Send(ReadData, sizeof ReadData);
    Frames.Send(Ignored.data(), Ignored.size());
    Frames.Receive(Back.data(), Back.size());
    Frames.End();
    EXPECT_TRUE(std::equal(Back.begin(), Back.end(), Data.begin() + Skipped)) << "the bytes after those clocked past";

    const uint8_t WriteEnable = 0x06, ReadStatus = 0x05;
    uint8_t Status = 0;
    Frames.Begin();
    Frames.Send(&WriteEnable, 1);
    Frames.End();
    Frames.Pause(100000); // more clock bytes than one command takes, at either clock
    Frames.Begin();
    Frames.Send(&ReadStatus, 1);
    Frames.Receive(&Status, 1);
    Frames.End();
    EXPECT_EQ(Status, 0x02) << "write enabled, not busy";
    EXPECT_EQ(Rig.Mpsse->BadCommands, std::vector<uint8_t>{0xAB}) << "only the echo that finds the MPSSE in step";
}

INSTANTIATE_TEST_SUITE_P(Adapters, FtdiLongTransfers,
    ::testing::Values(TFtdiModelChip::Ft232h, TFtdiModelChip::Ft2232d),
    [](const ::testing::TestParamInfo<TFtdiModelChip>& Info) {
        return Info.param == TFtdiModelChip::Ft232h ? "Ft232h" : "Ft2232d";
    });

struct TChannelCase {
    const char* Name;
    TFtdiModelChip Chip;
    char Channel;
    const char* Refusal; // empty: opens
};

class FtdiChannels : public ::testing::TestWithParam<TChannelCase> { };

TEST_P(FtdiChannels, OnlyAChannelWithAnMpsseIsOpened)
{
    const TChannelCase& Case = GetParam();
    TAdapterRig Rig(TAdapterKind::Ftdi, {}, Case.Chip, Case.Channel);
    Rig.Sim.Pin(TDevice::SpiFlash);
    std::ostringstream Out, Err;
    const int Code = RunCliOnPort(*Rig.Backend, Rig.Clock(), {"flash", "id"}, Out, Err);
    if (*Case.Refusal == 0) {
        EXPECT_EQ(Code, 0) << Err.str();
        return;
    }
    EXPECT_EQ(Code, 3);
    EXPECT_EQ(Err.str(), std::string("korvane-cli: ") + Case.Refusal + "\n");
    EXPECT_EQ(Rig.Mpsse->Transfers, 0u) << "nothing was sent to a channel without an MPSSE";
}

INSTANTIATE_TEST_SUITE_P(Adapters, FtdiChannels,
    ::testing::Values(TChannelCase{"Ft4232hChannelB", TFtdiModelChip::Ft4232h, 'B', ""},
        TChannelCase{"Ft4232hChannelC", TFtdiModelChip::Ft4232h, 'C',
            "the port FT4232H MODEL3 (model) could not be opened: channel C of FT4232H MODEL3 (model) has no MPSSE: "
            "use channel A or B"},
        TChannelCase{"Ft2232hChannelB", TFtdiModelChip::Ft2232h, 'B', ""},
        TChannelCase{"Ft2232dChannelB", TFtdiModelChip::Ft2232d, 'B',
            "the port FT2232D MODEL4 (model) could not be opened: channel B of FT2232D MODEL4 (model) has no MPSSE: "
            "use channel A"},
        TChannelCase{"Ft232hChannelA", TFtdiModelChip::Ft232h, 'A', ""}),
    [](const ::testing::TestParamInfo<TChannelCase>& Info) { return std::string(Info.param.Name); });

TEST(Ch341aStreamMode, DualIoLeftByAnotherProgramIsSetBackToSingle)
{
    TAdapterRig Rig(TAdapterKind::Ch341a);
    Rig.Ch341a->StreamMode = TCh341aModel::DualIo | 0x01;
    TOpenRig Open(Rig, TDevice::SpiFlash);
    ASSERT_TRUE(Open.Opened);
    EXPECT_EQ(Rig.Ch341a->StreamMode & TCh341aModel::DualIo, 0);
    EXPECT_EQ(ReadFlashId(Open.Session), (std::array<uint8_t, 3>{0xEF, 0x40, 0x14}));
}

// The LCD's serial timing, checked by the bench's model: an initialisation
// and a frame bit-banged through each FTDI chip at its modelled speed draw
// no complaint.
class FtdiBitBangTiming : public ::testing::TestWithParam<TFtdiModelChip> { };

TEST_P(FtdiBitBangTiming, MeetsTheLcdsShortestLevels)
{
    TAdapterRig Rig(TAdapterKind::Ftdi, {}, GetParam());
    TOpenRig Open(Rig, TDevice::Lcd);
    ASSERT_TRUE(Open.Opened) << Rig.Backend->OpenFailure();
    LcdInitialise(Open.Session);
    const auto Frame = TestFrame(77);
    LcdSendScreen(Open.Session, Frame);
    Open.Session.Port().Flush();
    EXPECT_EQ(Rig.Sim.Lcd.Ram(), Frame);
    std::string Said;
    for (const TBenchLogEntry& Entry : Rig.Sim.Log.Entries())
        Said += BenchLogLine(Entry) + "\n";
    EXPECT_EQ(Said, "");
}

INSTANTIATE_TEST_SUITE_P(Adapters, FtdiBitBangTiming,
    ::testing::Values(TFtdiModelChip::Ft232h, TFtdiModelChip::Ft2232d),
    [](const ::testing::TestParamInfo<TFtdiModelChip>& Info) {
        return Info.param == TFtdiModelChip::Ft232h ? std::string("Ft232h") : std::string("Ft2232d");
    });

} // namespace
