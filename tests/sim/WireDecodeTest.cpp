#include "capture/VcdWriter.h"
#include "decoder/DecoderTransactions.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Pcd8544.h"
#include "sim/SpiFlash.h"
#include "sim/TraceDecoder.h"
#include "sim/Vs1001.h"
#include "support/BusProbe.h"
#include "support/ModelTap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A session that touches every device: the LCD's init, a flash ID read (a
// send and a read), and the decoder's sine test as stream bytes. A probe
// watches the wire while each real device answers.
class MixedSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        PortOut(Bench, DataPort, 0x0C);
        Bench.SetRecording(true);

        WithDevice(Lcd, [this] { LcdInitialise(Session); });
        WithDevice(Flash, [this] {
            ClearPortBit(Bench, DataPort, PinChipEnable);
            SPISend(Bench, 0x9F, 8, 1);
            for (int I = 0; I < 3; ++I)
                FlashId.push_back(static_cast<uint8_t>(SPIRead(Bench, 8, 1)));
            SetPortBit(Bench, DataPort, PinChipEnable);
        });
        // The stream bytes are also captured on their own, as a recording to
        // a file would catch them.
        TVcdWriter StreamWriter(StreamVcd, Bench.AccessTimeNs());
        WithDevice(Decoder, [&] {
            Bench.AttachTraceSink(&StreamWriter);
            for (uint8_t Byte : {0x53, 0xEF, 0x6E, 0x3E, 0x00, 0x00, 0x00, 0x00})
                Vs1001StreamByte(Session, Byte);
            Bench.AttachTraceSink(nullptr);
        });
    }

    void WithDevice(TDeviceModel& Device, const std::function<void()>& Talk)
    {
        TModelTap Tap(Device, [this](uint64_t TimeNs, uint8_t, uint8_t After) { Probe.LinesChanged(TimeNs, After); });
        Bench.Plug(&Tap);
        Talk();
        Bench.Plug(nullptr);
    }
    std::vector<uint8_t> ProbeFrameBytes() const { return Probe.FrameBytes(); }

    TBench Bench;
    TSession Session{Bench, Bench.Clock()};
    TPcd8544 Lcd;
    TSpiFlash Flash;
    TVs1001 Decoder;
    TBusProbe Probe;
    std::vector<uint8_t> FlashId;
    std::ostringstream StreamVcd;
};

TEST_F(MixedSession, TheWireDecoderSeesWhatTheProbeSaw)
{
    ASSERT_EQ(FlashId, (std::vector<uint8_t>{0xEF, 0x40, 0x14}));
    const auto Bytes = DecodeWire(Bench.Trace(), 0, Bench.NowNs());
    std::vector<uint8_t> Framed;
    std::vector<uint8_t> Stream;
    std::vector<uint8_t> Replies;
    for (const TWireByte& Byte : Bytes) {
        (Byte.Kind == TWireByte::TKind::Stream ? Stream : Framed).push_back(Byte.Out);
        if (Byte.Kind == TWireByte::TKind::Frame)
            Replies.push_back(Byte.In);
    }
    EXPECT_EQ(Stream, Probe.StreamBytes);
    EXPECT_EQ(Framed, ProbeFrameBytes());
    // The flash's answer rides on SO in the last four frame bytes.
    EXPECT_EQ(std::vector<uint8_t>(Replies.end() - 3, Replies.end()), FlashId);
}

// Runs sigrok-cli's SPI decoder on a VCD text; one line of hex bytes per
// annotation.
std::vector<std::vector<uint8_t>> SigrokSpi(const std::string& Vcd, const std::string& Options, const char* Row)
{
    const auto Path = std::filesystem::temp_directory_path() / ("korvane-" + std::to_string(::getpid()) + ".vcd");
    std::ofstream(Path) << Vcd;
    const std::string Command = "sigrok-cli -i " + Path.string() + " -I vcd -P spi:clk=SCL:mosi=SI:miso=SO" + Options
        + " -A spi=" + Row + " 2>&1";
    std::vector<std::vector<uint8_t>> Lines;
    FILE* Pipe = ::popen(Command.c_str(), "r");
    char Buffer[4096];
    while (Pipe && std::fgets(Buffer, sizeof Buffer, Pipe)) {
        std::istringstream Text(std::string(Buffer).substr(std::string(Buffer).find(':') + 1));
        Lines.emplace_back();
        for (unsigned Value = 0; Text >> std::hex >> Value;)
            Lines.back().push_back(static_cast<uint8_t>(Value));
    }
    if (Pipe)
        ::pclose(Pipe);
    std::filesystem::remove(Path);
    return Lines;
}

TEST_F(MixedSession, SigrokDecodesTheExportedVcdToTheSameBytes)
{
    ASSERT_EQ(std::system("command -v sigrok-cli >/dev/null 2>&1"), 0)
        << "sigrok-cli is not installed (scripts/install-deps installs it)";
    std::ostringstream Vcd;
    WriteVcd(Vcd, Bench.Trace());

    std::vector<std::vector<uint8_t>> Frames;
    for (const auto& Frame : Probe.Frames) {
        Frames.emplace_back();
        for (const auto& Byte : Frame.Bytes)
            Frames.back().push_back(Byte.MsbFirst);
    }
    ASSERT_GE(Frames.size(), 3u);
    const std::string Mode0 = ":cs=CE:cpol=0:cpha=0:bitorder=msb-first";
    EXPECT_EQ(SigrokSpi(Vcd.str(), Mode0, "mosi-transfer"), Frames);
    const auto Replies = SigrokSpi(Vcd.str(), Mode0, "miso-transfer");
    ASSERT_FALSE(Replies.empty());
    EXPECT_EQ(Replies.back(), (std::vector<uint8_t>{0xFF, 0xEF, 0x40, 0x14}));

    // Stream bytes lie outside chip-enable frames; alone in their capture,
    // every eight clocks are one byte.
    std::vector<uint8_t> Stream;
    for (const auto& Line : SigrokSpi(StreamVcd.str(), "", "mosi-data"))
        Stream.insert(Stream.end(), Line.begin(), Line.end());
    EXPECT_EQ(Stream, Probe.StreamBytes);
}

} // namespace
