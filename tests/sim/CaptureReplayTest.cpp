// Captures replayed into the chip models: Korvane's own exports give back the
// run that recorded them; captures written by other tools (another timescale,
// scopes, vectors, an inverted chip select, x values) drive the chips too;
// damaged ones stop at their line.
#include "capture/CaptureReplay.h"
#include "capture/VcdWriter.h"
#include "decoder/DecoderControl.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Player.h"
#include "lcd/LcdController.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/FlashJobs.h"
#include "support/Mp3Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace {

using TDevice = TSimulatedBench::TDevice;

constexpr uint8_t LcdLines = 1u << Line::SCL | 1u << Line::SI | 1u << Line::CE | 1u << Line::DC | 1u << Line::RES;

TCaptureSource FromText(const std::string& Text)
{
    auto Stream = std::make_shared<std::istringstream>(Text);
    return [Stream](char* Buffer, size_t Max) {
        Stream->read(Buffer, std::streamsize(Max));
        return size_t(Stream->gcount());
    };
}

TReplayOptions Lines(uint8_t Required, std::vector<TLineChoice> Choices = {})
{
    TReplayOptions Options;
    Options.Required = Required;
    Options.Choices = std::move(Choices);
    return Options;
}

TReplaySummary Replay(const std::string& Capture, TDeviceModel& Model, TReplayOptions Options = {})
{
    TVcdReader Reader(FromText(Capture));
    if (Options.Required == 0)
        Options.Required = 1u << Line::SCL | 1u << Line::SI | 1u << Line::CE;
    return ReplayCapture(Reader, Model, Options);
}

// A run on the bench with its lines written as a VCD, as "Export VCD" and
// --trace write them.
std::string Recorded(TSimulatedBench& Sim, TDevice Device, const std::function<void(TSession&)>& Work)
{
    Sim.Pin(Device);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    std::ostringstream Vcd;
    TVcdWriter Writer(Vcd, 1);
    Sim.Bench.AttachTraceSink(&Writer);
    Work(Session);
    Sim.Bench.AttachTraceSink(nullptr);
    return Vcd.str();
}

std::array<uint8_t, 504> Picture()
{
    std::array<uint8_t, 504> Bytes{};
    for (size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = uint8_t(I * 7 + (I >> 3));
    return Bytes;
}

TEST(CaptureRoundTrip, AnLcdInitAndPictureGiveTheSameGlass)
{
    TSimulatedBench Sim;
    const std::string Capture = Recorded(Sim, TDevice::Lcd, [](TSession& Session) {
        LcdInitialise(Session);
        LcdSendScreen(Session, Picture());
    });
    TPcd8544 Lcd;
    const TReplaySummary Summary = Replay(Capture, Lcd, Lines(LcdLines));
    EXPECT_EQ(Lcd.Ram(), Sim.Lcd.Ram());
    EXPECT_EQ(Lcd.Ram()[100], Picture()[100]);
    EXPECT_EQ(Lcd.Vop(), Sim.Lcd.Vop());
    EXPECT_EQ(Lcd.DisplayMode(), Sim.Lcd.DisplayMode());
    EXPECT_EQ(Lcd.X(), Sim.Lcd.X());
    EXPECT_EQ(Summary.Disagreements, 0u);
    EXPECT_GT(Summary.Changes, 504u * 16);

    // Read in pieces of a few bytes, tokens cut anywhere, it is the same.
    size_t At = 0;
    TVcdReader Pieces([&Capture, &At](char* Buffer, size_t Max) {
        const size_t Count = std::min({Max, size_t(1 + At % 5), Capture.size() - At});
        std::copy_n(Capture.data() + At, Count, Buffer);
        At += Count;
        return Count;
    });
    TPcd8544 Again;
    EXPECT_EQ(ReplayCapture(Pieces, Again, Lines(LcdLines)).Changes, Summary.Changes);
    EXPECT_EQ(Again.Ram(), Sim.Lcd.Ram());
}

TEST(CaptureRoundTrip, AnMp3PlayedUnderDreqGivesTheSameSound)
{
    TSimulatedBench Sim;
    TPcmRecorder Played;
    Sim.Decoder.AttachSink(&Played);
    const std::string Capture = Recorded(Sim, TDevice::Decoder, [](TSession& Session) {
        Vs1001Initialise(Session, TCrystal::Mhz24_576);
        TFileStreamSource Source(std::string(KORVANE_FIXTURES) + "/tone-8000-mono-8k.mp3");
        TUnattendedPlayerHost Host(Session);
        PlayStream(Session, Source, Host);
    });
    Sim.Decoder.DetachSink(&Played);
    TVs1001 Decoder;
    TPcmRecorder Replayed;
    Decoder.AttachSink(&Replayed);
    const TReplaySummary Summary = Replay(Capture, Decoder, Lines(LcdLines));
    ASSERT_GT(Played.Samples.size(), 8000u);
    EXPECT_EQ(Replayed.SampleRate, Played.SampleRate);
    EXPECT_TRUE(Replayed.Samples == Played.Samples)
        << Replayed.Samples.size() << " samples replayed, " << Played.Samples.size() << " played";
    EXPECT_EQ(Summary.Disagreements, 0u) << "DREQ as the chip drove it";
}

TEST(CaptureRoundTrip, AFlashPageProgramGivesTheSameCells)
{
    TSimulatedBench Sim;
    std::vector<uint8_t> Data(256);
    for (size_t I = 0; I < Data.size(); ++I)
        Data[I] = uint8_t(0xFF - I);
    const std::string Capture = Recorded(Sim, TDevice::SpiFlash, [&Data](TSession& Session) {
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        WriteFlash(Session, 0x1200, Data, 1000);
    });
    ASSERT_EQ(Sim.Flash.Memory()[0x1200], 0xFF);
    ASSERT_EQ(Sim.Flash.Memory()[0x1201], 0xFE);
    TSpiFlash Flash;
    const TReplaySummary Summary = Replay(Capture, Flash);
    EXPECT_TRUE(Flash.Memory() == Sim.Flash.Memory());
    EXPECT_EQ(Summary.Disagreements, 0u) << "the sector read and the busy polls answered alike";
}

// A capture as another tool writes one: picoseconds, nested scopes, the bus
// on a vector, chip select active low under its own name.
class TForeignCapture {
public:
    explicit TForeignCapture(uint64_t PsPerBit)
        : PsPerBit(PsPerBit)
    {
        Text = "$date today $end\n$version a logic analyser $end\n$comment made\nby a test $end\n"
               "$timescale 1ps $end\n"
               "$scope module board $end\n"
               " $scope module lcd $end\n"
               "  $var wire 4 {{ bus [3:0] $end\n" // bit 3 SCLK, 2 SDIN, 1 D/C, 0 RST
               "  $var wire 1 cs# cs_n $end\n"
               "  $var real 64 r% temperature $end\n"
               " $upscope $end\n"
               "$upscope $end\n"
               "$enddefinitions $end\n"
               "#0\n$dumpvars\nbxxxx {{\nxcs#\nr21.5 r%\n$end\n";
        Bus = "0000";
    }
    void At() { Text += "#" + std::to_string(Ps) + "\n"; }
    void Set(int Bit, char Level)
    {
        Bus[size_t(3 - Bit)] = Level;
        Text += "b" + Bus + " {{\n";
    }
    void Select(bool On)
    {
        Step();
        Text += std::string(On ? "1" : "0") + "cs#\n";
    }
    void Step()
    {
        Ps += PsPerBit;
        At();
    }
    void Byte(uint8_t Value, bool Data)
    {
        for (int Bit = 7; Bit >= 0; --Bit) {
            Step();
            Set(3, '0');
            Set(2, (Value >> Bit) & 1 ? '1' : '0');
            Set(1, Data ? '1' : '0');
            Step();
            Set(3, '1');
        }
    }
    std::string Text;
    std::string Bus;
    uint64_t Ps = 0;
    uint64_t PsPerBit;
};

TEST(CaptureForeign, ScopesVectorsAnInvertedSelectAndUnknownValuesDriveTheLcd)
{
    TForeignCapture Capture(1'000'000); // 1 us a half clock
    Capture.Step();
    Capture.Text += "b0000 {{\n"; // RST low, the bus defined
    Capture.Select(false); // cs_n high: not selected
    for (int I = 0; I < 3; ++I)
        Capture.Step();
    Capture.Set(0, '1'); // out of reset after 3 us
    Capture.Select(true);
    for (uint8_t Command : {0x21, 0xC8, 0x20, 0x0C, 0x80, 0x40})
        Capture.Byte(Command, false);
    for (uint8_t Data : {0x11, 0x22, 0x33})
        Capture.Byte(Data, true);
    Capture.Step();
    Capture.Text += "bx {{\n"; // the whole bus unknown: the levels stay
    Capture.Select(false);

    TPcd8544 Lcd;
    TBenchLog Log;
    Lcd.AttachLog(&Log, "LCD");
    const TReplaySummary Summary = Replay(Capture.Text, Lcd,
        Lines(LcdLines,
            {{Line::SCL, "bus[3]", false}, {Line::SI, "board.lcd.bus[2]", false}, {Line::DC, "BUS[1]", false},
                {Line::RES, "bus[0]", false}, {Line::CE, "cs_n", true}}));
    EXPECT_TRUE(Log.Entries().empty()) << Log.Entries().front().Text;
    EXPECT_TRUE(Lcd.ResetSincePowerOn());
    EXPECT_EQ(Lcd.Vop(), 0x48);
    EXPECT_EQ(Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_EQ(Lcd.Ram()[0], 0x11);
    EXPECT_EQ(Lcd.Ram()[2], 0x33);
    EXPECT_EQ(Lcd.X(), 3);
    EXPECT_GE(Summary.UnknownValues, 4u + 1u);
    EXPECT_EQ(Summary.EndNs, Capture.Ps / 1000);
}

TEST(CaptureForeign, ALcdNeverResetInTheCaptureTakesNothingAndSaysSo)
{
    // Reset high from the first sample: a capture starts as at power-on.
    TForeignCapture Capture(1'000'000);
    Capture.Step();
    Capture.Set(0, '1');
    Capture.Select(true);
    Capture.Byte(0x21, false);
    TPcd8544 Lcd;
    TBenchLog Log;
    Lcd.AttachLog(&Log, "LCD");
    const auto RamBefore = Lcd.Ram();
    Replay(Capture.Text, Lcd,
        Lines(LcdLines,
            {{Line::SCL, "bus[3]", false}, {Line::SI, "bus[2]", false}, {Line::DC, "bus[1]", false},
                {Line::RES, "bus[0]", false}, {Line::CE, "cs_n", true}}));
    ASSERT_EQ(Log.Entries().size(), 1u);
    EXPECT_EQ(Log.Entries()[0].Text, "command ignored, no reset since power-on");
    EXPECT_NE(Lcd.Ram(), RamBefore) << "powered on afresh, with new noise";
    EXPECT_EQ(Lcd.Vop(), 0);
}

TEST(CaptureForeign, ALcdCaughtMidSessionIsFoundRunningWithItsUnwrittenRamHatched)
{
    TForeignCapture Capture(1'000'000);
    Capture.Step();
    Capture.Set(0, '1'); // RES high throughout: no reset pulse in the capture
    Capture.Select(true);
    for (uint8_t Command : {0x21, 0xC8, 0x20, 0x0C, 0x80, 0x40})
        Capture.Byte(Command, false);
    for (uint8_t Data : {0xFF, 0x00})
        Capture.Byte(Data, true);
    Capture.Select(false);
    TPcd8544 Lcd;
    TBenchLog Log;
    Lcd.AttachLog(&Log, "LCD");
    Lcd.FindRunning();
    TReplayOptions Options = Lines(LcdLines,
        {{Line::SCL, "bus[3]", false}, {Line::SI, "bus[2]", false}, {Line::DC, "bus[1]", false},
            {Line::RES, "bus[0]", false}, {Line::CE, "cs_n", true}});
    Options.PowersOn = false;
    Replay(Capture.Text, Lcd, Options);
    EXPECT_TRUE(Log.Entries().empty()) << Log.Entries().front().Text;
    EXPECT_EQ(Lcd.Vop(), 0x48);
    for (int Y = 0; Y < 8; ++Y) {
        EXPECT_TRUE(Lcd.PixelDrawn(0, Y)) << "written dark";
        EXPECT_FALSE(Lcd.PixelDrawn(1, Y)) << "written light";
    }
    int Dark = 0;
    for (int X = 2; X < 10; ++X)
        for (int Y = 0; Y < 8; ++Y)
            Dark += Lcd.PixelDrawn(X, Y);
    EXPECT_EQ(Dark, 16) << "never written: hatched, one pixel in four";
}

// A flash that answers otherwise than the capture says: the first
// disagreement is reported with its time, and the window limits what counts.
TEST(CaptureCompare, TheModelsAnswersThatPartFromTheCaptureAreReportedWithTheirTimes)
{
    TSimulatedBench Sim;
    const std::string Capture = Recorded(Sim, TDevice::SpiFlash, [](TSession& Session) {
        PortOut(Session.Port(), DataPort, uint8_t(1u << PinChipEnable | 1u << PinReset));
        ReadFlash(Session, 0, 16);
    });
    TSpiFlash Other;
    std::vector<uint8_t> Image(Sim.Flash.Size(), 0xFF);
    Image[3] = 0x7F; // the fourth byte's first bit differs
    Other.LoadImage(Image.data(), Image.size());
    const TReplaySummary Summary = Replay(Capture, Other);
    ASSERT_EQ(Summary.Disagreements, 1u);
    ASSERT_EQ(Summary.First.size(), 1u);
    EXPECT_EQ(Summary.First[0].Line, Line::SO);
    EXPECT_TRUE(Summary.First[0].Captured);
    // The fourth byte after the four command bytes: 7 of 8 bits of the
    // address cycle in, each bit two accesses of 1 us or more.
    EXPECT_GT(Summary.First[0].TimeNs, 7u * 8 * 2000);

    TSpiFlash Again;
    Again.LoadImage(Image.data(), Image.size());
    TReplayOptions Window;
    Window.FromNs = Summary.First[0].TimeNs + 1;
    const TReplaySummary Later = Replay(Capture, Again, Window);
    EXPECT_EQ(Later.Disagreements, 0u) << "before the window nothing counts";
    TSpiFlash Early;
    Early.LoadImage(Image.data(), Image.size());
    Window = {};
    Window.ToNs = Summary.First[0].TimeNs - 1;
    const TReplaySummary Cut = Replay(Capture, Early, Window);
    EXPECT_EQ(Cut.Disagreements, 0u) << "after the window nothing is replayed";
    EXPECT_EQ(Cut.EndNs, Summary.First[0].TimeNs - 1);
}

struct TDamaged {
    const char* Name;
    std::string Capture;
    uint64_t Line;
    const char* Said; // part of the message
};

const std::string Header = "$timescale 10 ns $end\n"
                           "$scope module spi $end\n"
                           "$var wire 1 ! SCK $end\n"
                           "$var wire 1 \" MOSI $end\n"
                           "$var wire 1 #a CS $end\n"
                           "$upscope $end\n"
                           "$enddefinitions $end\n"; // line 7

const TDamaged Damaged[] = {
    {"TruncatedInTheDefinitions", "$timescale 1 ns $end\n$scope module spi $end\n$var wire 1 ! SCK", 3,
        "the capture is cut short in this line, after 'SCK'"},
    {"NoDefinitionsEnd", "$timescale 1 ns $end\n$var wire 1 ! SCK $end\n", 3, "the file ends before $enddefinitions"},
    {"TruncatedVectorValue", Header + "#0\n0!\nb101", 10, "the capture is cut short in this line, after 'b101'"},
    {"CutInTheLastChange", Header + "#0\n0!\n#12", 10, "the capture is cut short in this line, after '#12'"},
    {"UnknownIdentifier", Header + "#0\n0!\n1\"\n#5\n1?\n", 12, "unknown identifier '?'"},
    {"TimeGoingBackwards", Header + "#0\n0!\n#20\n1!\n#10\n0!\n", 12, "time goes backwards: #10 after #20"},
    {"MissingMappedLine",
        "$timescale 1 ns $end\n$var wire 1 ! SCK $end\n$var wire 1 \" MOSI $end\n$enddefinitions $end\n", 4,
        "the capture has no signal for CE (looked for CE, CS, SCE or XCS)"},
    {"TwoClocks",
        "$var wire 1 ! SCK $end\n$var wire 1 \" MOSI $end\n$var wire 1 # CS $end\n$var wire 1 $ CLK $end\n"
        "$enddefinitions $end\n",
        5, "SCL could be SCK and CLK"},
    {"BadTimescale", "$timescale 3 ns $end\n", 1, "the timescale '3ns' is not 1, 10 or 100"},
    {"GarbageInTheValues", Header + "#0\nhello\n", 9, "expected a time, a value change or $dumpvars, found 'hello'"},
    {"TimePastAnySpan", Header + "#99999999999999999999\n", 8, "is not a whole number"},
    {"TimeOverflowingNanoseconds",
        "$timescale 100 s $end\n$var wire 1 ! SCK $end\n$var wire 1 \" MOSI $end\n"
        "$var wire 1 # CS $end\n$enddefinitions $end\n#0\n1#\n#18446744073709551\n",
        8, "past what a capture can span"},
    {"ControlCharactersShownSafely", Header + "#0\n1\x1b[2J\n", 9, "unknown identifier '?[2J'"},
};

class CaptureDamaged : public ::testing::TestWithParam<TDamaged> { };

TEST_P(CaptureDamaged, StopsAtItsLineSayingWhatWasExpected)
{
    TSpiFlash Flash;
    try {
        Replay(GetParam().Capture, Flash);
        FAIL() << "replayed";
    } catch (const TCaptureError& Error) {
        EXPECT_EQ(Error.Line(), GetParam().Line) << Error.what();
        EXPECT_NE(std::string(Error.what()).find(GetParam().Said), std::string::npos) << Error.what();
        EXPECT_EQ(std::string(Error.what()).rfind("line " + std::to_string(GetParam().Line) + ": ", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Vcd, CaptureDamaged, ::testing::ValuesIn(Damaged),
    [](const ::testing::TestParamInfo<TDamaged>& Info) { return std::string(Info.param.Name); });

TEST(CaptureLinesChosen, ChoicesAreParsedAndWrongOnesSaid)
{
    std::string Error;
    const auto Choice = ParseLineChoice("ce=!top.CS_N", Error);
    ASSERT_TRUE(Choice);
    EXPECT_EQ(Choice->Line, Line::CE);
    EXPECT_TRUE(Choice->Inverted);
    EXPECT_EQ(Choice->Signal, "top.CS_N");
    for (const char* Wrong : {"CE", "XX=CS", "CE=", "CE=!", "=CS"}) {
        EXPECT_FALSE(ParseLineChoice(Wrong, Error)) << Wrong;
        EXPECT_FALSE(Error.empty());
    }
}

} // namespace

namespace {

// A capture declaring one-bit signals by these names, nothing else.
TVcdHeader HeaderNaming(const std::vector<std::string>& Names)
{
    std::string Text = "$timescale 1 ns $end\n";
    char Id = '!';
    for (const std::string& Name : Names)
        Text += std::string("$var wire 1 ") + Id++ + " " + Name + " $end\n";
    Text += "$enddefinitions $end\n";
    TVcdReader Reader(FromText(Text));
    return Reader.ReadHeader();
}

struct TNamesCase {
    const char* Name;
    std::vector<std::string> Signals;
    unsigned Line;
    const char* Label; // the signal found, "!" when inverted; empty when refused
    const char* Said = ""; // part of the refusal
};

const TNamesCase NamesCases[] = {
    {"CsHash", {"CS#"}, Line::CE, "CS#"},
    {"SlashCs", {"/CS"}, Line::CE, "/CS"},
    {"SmallNCs", {"nCS"}, Line::CE, "nCS"},
    {"CsUnderscoreN", {"CS_N"}, Line::CE, "CS_N"},
    {"CsSmallN", {"CSn"}, Line::CE, "CSn"},
    {"TildeCs", {"~CS"}, Line::CE, "~CS"},
    {"CeHash", {"CE#"}, Line::CE, "CE#"},
    {"Sce", {"SCE"}, Line::CE, "SCE"},
    {"Xcs", {"XCS"}, Line::CE, "XCS"},
    {"Sclk", {"SCLK"}, Line::SCL, "SCLK"},
    {"Sck", {"sck"}, Line::SCL, "sck"},
    {"Clk", {"CLK"}, Line::SCL, "CLK"},
    {"Mosi", {"MOSI"}, Line::SI, "MOSI"},
    {"Sdi", {"SDI"}, Line::SI, "SDI"},
    {"Di", {"DI"}, Line::SI, "DI"},
    {"Sio0", {"SIO0"}, Line::SI, "SIO0"},
    {"Io0", {"IO0"}, Line::SI, "IO0"},
    {"Sdin", {"SDIN"}, Line::SI, "SDIN"},
    {"Miso", {"MISO"}, Line::SO, "MISO"},
    {"Sdo", {"SDO"}, Line::SO, "SDO"},
    {"Do", {"DO"}, Line::SO, "DO"},
    {"Sio1", {"SIO1"}, Line::SO, "SIO1"},
    {"Io1", {"IO1"}, Line::SO, "IO1"},
    {"Dc", {"DC"}, Line::DC, "DC"},
    {"DSlashC", {"D/C"}, Line::DC, "D/C"},
    {"A0", {"A0"}, Line::DC, "A0"},
    {"Rs", {"RS"}, Line::DC, "RS"},
    {"Res", {"RES"}, Line::RES, "RES"},
    {"Rst", {"RST"}, Line::RES, "RST"},
    {"Reset", {"RESET"}, Line::RES, "RESET"},
    {"ResetHash", {"RESET#"}, Line::RES, "RESET#"},
    {"SmallNReset", {"nRESET"}, Line::RES, "nRESET"},
    // A mark of active low on a line that is active high inverts it.
    {"MarkedDataCommand", {"DC#"}, Line::DC, "!DC#"},
    {"MarkedClock", {"nSCK"}, Line::SCL, "!nSCK"},
    // Not marks: a capital N belongs to the name, and so does a longer one.
    {"CapitalNIsNotAMark", {"NCS"}, Line::CE, ""},
    {"ALongerName", {"CSX", "SCLK"}, Line::CE, ""},
    {"TwoSelects", {"CS", "CS#"}, Line::CE, "", "CE could be CS and CS#"},
    {"TwoClocks", {"SCK", "CLK"}, Line::SCL, "", "SCL could be SCK and CLK"},
    {"TwoInputs", {"MISO", "DO"}, Line::SO, "", "SO could be MISO and DO"},
};

class CaptureNames : public ::testing::TestWithParam<TNamesCase> { };

TEST_P(CaptureNames, AreFoundWithTheirMarksOrRefusedNamingTheCandidates)
{
    const TNamesCase& Case = GetParam();
    const TVcdHeader Header = HeaderNaming(Case.Signals);
    if (*Case.Said) {
        try {
            TCaptureLines Lines(Header, {}, 0);
            FAIL() << "accepted";
        } catch (const TCaptureError& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Said), std::string::npos) << Error.what();
        }
        return;
    }
    const TCaptureLines Lines(Header, {}, 0);
    const auto& Source = Lines.Source(Case.Line);
    if (!*Case.Label) {
        EXPECT_FALSE(Source) << Source->Label;
        return;
    }
    ASSERT_TRUE(Source);
    EXPECT_EQ(Source->Label, Case.Label);
    EXPECT_EQ(Source->Inverted, Case.Label[0] == '!');
}

INSTANTIATE_TEST_SUITE_P(Names, CaptureNames, ::testing::ValuesIn(NamesCases),
    [](const ::testing::TestParamInfo<TNamesCase>& Info) { return std::string(Info.param.Name); });

} // namespace
