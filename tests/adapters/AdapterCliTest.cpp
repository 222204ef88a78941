// korvane-cli through each adapter model: every command puts the same line
// changes on the wire as on the plain bench (the flash commands the same
// bytes, by the adapters' own SPI engines) and prints the same; an adapter
// missing, busy, refused or lost midway gives one line and exit code 3, and
// nothing half done reported as done.
#include "cli/Cli.h"
#include "support/AdapterRig.h"
#include "support/LineChanges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using TDevice = TSimulatedBench::TDevice;

std::string Fixture(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/" + Name;
}

struct TRun {
    int Code = -1;
    std::string Out;
    std::string Err;
    std::vector<uint8_t> Lines;
    std::vector<std::vector<uint8_t>> Frames;
    std::vector<uint8_t> Flash;
    std::array<uint8_t, 504> LcdRam{};
};

TRun Finish(int Code, const std::ostringstream& Out, const std::ostringstream& Err, TSimulatedBench& Sim)
{
    return {Code, Out.str(), Err.str(), OutputStates(Sim.Bench.Trace()), FramesSent(Sim.Bench.Trace()),
        Sim.Flash.Memory(), Sim.Lcd.Ram()};
}

void Prepare(TSimulatedBench& Sim, TDevice Device, const std::vector<uint8_t>& Image)
{
    Sim.Pin(Device);
    Sim.Flash.LoadImage(Image.data(), Image.size());
    Sim.Bench.SetRecording(true);
}

// The same flash contents on both, so reads agree.
std::vector<uint8_t> StartImage()
{
    std::vector<uint8_t> Image(1 << 20);
    std::mt19937 Generator(3);
    for (uint8_t& Byte : Image)
        Byte = static_cast<uint8_t>(Generator());
    return Image;
}

TRun OnBench(TDevice Device, const std::vector<std::string>& Arguments)
{
    TSimulatedBench Sim;
    Prepare(Sim, Device, StartImage());
    std::ostringstream Out, Err;
    const int Code = RunCliOnBench(Sim, Arguments, Out, Err);
    return Finish(Code, Out, Err, Sim);
}

TRun OnAdapter(TAdapterRig& Rig, TDevice Device, const std::vector<std::string>& Arguments)
{
    Prepare(Rig.Sim, Device, StartImage());
    std::ostringstream Out, Err;
    const int Code = RunCliOnPort(*Rig.Backend, Rig.Clock(), Arguments, Out, Err);
    return Finish(Code, Out, Err, Rig.Sim);
}

class TScratch {
public:
    TScratch()
    {
        Folder = std::filesystem::temp_directory_path() / ("korvane-adapter-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        std::vector<uint8_t> Data(3000);
        std::mt19937 Generator(9);
        for (uint8_t& Byte : Data)
            Byte = static_cast<uint8_t>(Generator());
        std::ofstream(Folder / "data.bin", std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), 3000);
        std::ofstream(Folder / "head.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(StartImage().data()), 5000);
    }
    ~TScratch() { std::filesystem::remove_all(Folder); }
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }
    // The arguments with "{dir}" naming this folder.
    std::vector<std::string> Filled(const std::vector<std::string>& Arguments) const
    {
        std::vector<std::string> Filled;
        for (std::string Argument : Arguments) {
            if (const size_t Mark = Argument.find("{dir}"); Mark != std::string::npos)
                Argument.replace(Mark, 5, At(""));
            Filled.push_back(Argument);
        }
        return Filled;
    }

private:
    std::filesystem::path Folder;
};

struct TCommandCase {
    const char* Name;
    TDevice Device;
    std::vector<std::string> Arguments; // "{dir}" for the scratch folder
    bool NativeSpi; // compared by the bytes sent, not by line changes
};

const TCommandCase Commands[] = {
    {"SpiSend", TDevice::SpiFlash, {"spi", "send", "9F", "R3", "05", "R1"}, false},
    {"SpiLines", TDevice::SpiFlash, {"spi", "lines", "1", "0", "1", "1", "0"}, false},
    {"LcdInit", TDevice::Lcd, {"lcd", "init"}, false},
    {"LcdText", TDevice::Lcd, {"lcd", "text", "Hello", "--y", "8"}, false},
    {"LcdImage", TDevice::Lcd, {"lcd", "image", Fixture("converter-pattern.bmp")}, false},
    {"LcdSettings", TDevice::Lcd, {"lcd", "vop", "55"}, false},
    {"DecoderInit", TDevice::Decoder, {"decoder", "init", "--crystal", "12.288"}, false},
    {"DecoderVolume", TDevice::Decoder, {"decoder", "volume", "20", "30"}, false},
    {"DecoderPlay", TDevice::Decoder, {"decoder", "play", Fixture("tone-8000-mono-8k.mp3")}, false},
    {"FlashId", TDevice::SpiFlash, {"flash", "id"}, true},
    {"FlashRead", TDevice::SpiFlash, {"flash", "read", "{dir}/out.bin", "--offset", "0x123", "--length", "9000"}, true},
    {"FlashWrite", TDevice::SpiFlash, {"flash", "write", "{dir}/data.bin", "--offset", "0xFF0"}, true},
    {"FlashVerify", TDevice::SpiFlash, {"flash", "verify", "{dir}/head.bin"}, true},
    {"FlashErase", TDevice::SpiFlash, {"flash", "erase", "--sector", "0x3000"}, true},
};

struct TAdapterCommand {
    TAdapterKind Kind;
    const TCommandCase* Case;
};

class AdapterCommands : public ::testing::TestWithParam<TAdapterCommand> { };

// The bytes each frame sends, read phases and repeated busy polls aside.
std::vector<std::vector<uint8_t>> SentBytes(const std::vector<std::vector<uint8_t>>& Frames)
{
    std::vector<std::vector<uint8_t>> Sent;
    for (auto Frame : Frames) {
        const size_t Count = Frame.front() == 0x03                                    ? 4
            : Frame.front() == 0x5A                                                   ? 5
            : Frame.front() == 0x9F || Frame.front() == 0x05 || Frame.front() == 0x35 ? 1
                                                                                      : Frame.size();
        Frame.resize(std::min(Count, Frame.size()));
        if (Sent.empty() || Frame != Sent.back() || Frame.front() != 0x05)
            Sent.push_back(Frame);
    }
    return Sent;
}

TEST_P(AdapterCommands, PutTheSameOnTheWireAndPrintTheSame)
{
    const TCommandCase& Case = *GetParam().Case;
    TScratch Scratch;
    const std::vector<std::string> Arguments = Scratch.Filled(Case.Arguments);
    const TRun Plain = OnBench(Case.Device, Arguments);
    TAdapterRig Rig(GetParam().Kind);
    const TRun Adapter = OnAdapter(Rig, Case.Device, Arguments);
    ASSERT_EQ(Plain.Code, 0) << Plain.Err;
    EXPECT_EQ(Adapter.Code, 0) << Adapter.Err;
    EXPECT_EQ(Adapter.Out, Plain.Out);
    EXPECT_EQ(Adapter.Flash, Plain.Flash);
    EXPECT_EQ(Adapter.LcdRam, Plain.LcdRam);
    // The flash commands poll the busy bit as often as their timing allows,
    // and an adapter's own SPI engine clocks its bytes its own way.
    if (Case.NativeSpi)
        EXPECT_EQ(SentBytes(Adapter.Frames), SentBytes(Plain.Frames));
    else
        EXPECT_EQ(Adapter.Lines, Plain.Lines);
}

std::vector<TAdapterCommand> AllCommands()
{
    std::vector<TAdapterCommand> Cases;
    for (const TAdapterKind Kind : {TAdapterKind::Ftdi, TAdapterKind::Ch341a, TAdapterKind::Gpio})
        for (const TCommandCase& Case : Commands)
            Cases.push_back({Kind, &Case});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(Cli, AdapterCommands, ::testing::ValuesIn(AllCommands()),
    [](const ::testing::TestParamInfo<TAdapterCommand>& Info) {
        return std::string(AdapterName(Info.param.Kind)) + "_" + Info.param.Case->Name;
    });

struct TFaultCase {
    const char* Name;
    TAdapterKind Kind;
    TAdapterFault Fault;
    std::vector<std::string> Arguments;
    const char* Says;
};

void PrintTo(const TFaultCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class AdapterFaults : public ::testing::TestWithParam<TFaultCase> { };

// One line, exit code 3, and no output file from a read that did not finish;
// a write that did not finish is not reported as written.
TEST_P(AdapterFaults, SayWhichAndWhyOnOneLineWithExitCode3)
{
    const TFaultCase& Case = GetParam();
    TScratch Scratch;
    const std::vector<std::string> Arguments = Scratch.Filled(Case.Arguments);
    TAdapterRig Rig(Case.Kind, Case.Fault);
    const TRun Run = OnAdapter(Rig, TDevice::SpiFlash, Arguments);
    EXPECT_EQ(Run.Code, 3);
    EXPECT_EQ(std::count(Run.Err.begin(), Run.Err.end(), '\n'), 1) << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Run.Err;
    EXPECT_EQ(Run.Out.find("wrote"), std::string::npos) << Run.Out;
    EXPECT_EQ(Run.Out.find("read "), std::string::npos) << Run.Out;
    EXPECT_FALSE(std::filesystem::exists(Scratch.At("out.bin"))) << "a read that did not finish left a file";
}

using TKind = TAdapterFault::TKind;

INSTANTIATE_TEST_SUITE_P(Cli, AdapterFaults,
    ::testing::Values(TFaultCase{"FtdiUnplugged", TAdapterKind::Ftdi, {TKind::Missing, 0}, {"flash", "id"},
                          "could not be opened: no FTDI adapter with an MPSSE is plugged"},
        TFaultCase{"FtdiBusy", TAdapterKind::Ftdi, {TKind::Busy, 0}, {"flash", "id"}, "is busy"},
        TFaultCase{"FtdiNotPermitted", TAdapterKind::Ftdi, {TKind::NotPermitted, 0}, {"flash", "id"},
            "udev rules and the plugdev group"},
        TFaultCase{
            "Ch341aUnplugged", TAdapterKind::Ch341a, {TKind::Missing, 0}, {"lcd", "init"}, "no CH341A is plugged"},
        TFaultCase{"Ch341aBusy", TAdapterKind::Ch341a, {TKind::Busy, 0}, {"lcd", "init"}, "is busy"},
        TFaultCase{"Ch341aNotPermitted", TAdapterKind::Ch341a, {TKind::NotPermitted, 0}, {"lcd", "init"},
            "may not be opened by this user"},
        TFaultCase{"GpioMissing", TAdapterKind::Gpio, {TKind::Missing, 0}, {"flash", "id"}, "no GPIO chip named"},
        TFaultCase{"GpioBusy", TAdapterKind::Gpio, {TKind::Busy, 0}, {"flash", "id"}, "in use by another program"},
        TFaultCase{"FtdiLostWhileReading", TAdapterKind::Ftdi, {TKind::LostAfterBytes, 200},
            {"flash", "read", "{dir}/out.bin"}, "unplugged"},
        TFaultCase{"FtdiLostWhileWriting", TAdapterKind::Ftdi, {TKind::LostAfterBytes, 2000},
            {"flash", "write", "{dir}/data.bin"}, "unplugged"},
        TFaultCase{"FtdiSilentMidway", TAdapterKind::Ftdi, {TKind::SilentAfterBytes, 200},
            {"flash", "read", "{dir}/out.bin"}, "did not answer"},
        TFaultCase{"Ch341aLostWhileReading", TAdapterKind::Ch341a, {TKind::LostAfterBytes, 3000},
            {"flash", "read", "{dir}/out.bin"}, "unplugged"},
        TFaultCase{"Ch341aLostWhileWriting", TAdapterKind::Ch341a, {TKind::LostAfterBytes, 9000},
            {"flash", "write", "{dir}/data.bin"}, "unplugged"},
        TFaultCase{"Ch341aTimesOutMidway", TAdapterKind::Ch341a, {TKind::SilentAfterBytes, 3000},
            {"flash", "read", "{dir}/out.bin"}, "timed out"}),
    [](const ::testing::TestParamInfo<TFaultCase>& Info) { return std::string(Info.param.Name); });

TEST(AdapterCommandLine, ReadBackPortReadsAreRefused)
{
    TAdapterRig Rig(TAdapterKind::Ch341a);
    std::ostringstream Out, Err;
    EXPECT_EQ(RunCliOnPort(*Rig.Backend, Rig.Clock(), {"--port-reads", "read-back", "lcd", "init"}, Out, Err), 2);
    EXPECT_EQ(Err.str(),
        "korvane-cli: --port-reads read-back: port reads cannot be read back on CH341A (USB 1:9, model): it holds "
        "writes and sends them together\n");
}

} // namespace
