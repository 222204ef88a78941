// korvane-cli replay: captures of korvane-cli's own runs give back what the
// run left in the chip; a capture converted by sigrok-cli drives the LCD;
// damaged captures and wrong options are refused with one line and exit 2,
// leaving every file as it was; a signal stops a replay waiting on a FIFO.
#include "CliScratch.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "sim/Trace.h"
#include "support/AnalyserCapture.h"
#include "support/DisplayCapture.h"
#include "support/MidwaySession.h"

#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// The numbers of a JSON array field: "ram": [1, 2, ...].
std::vector<int> JsonNumbers(const std::string& Json, const std::string& Field)
{
    const size_t Start = Json.find("\"" + Field + "\": [");
    std::vector<int> Numbers;
    if (Start == std::string::npos)
        return Numbers;
    const std::string List = Json.substr(Start, Json.find(']', Start) - Start);
    const std::regex Number("[0-9]+");
    for (auto It = std::sregex_iterator(List.begin(), List.end(), Number); It != std::sregex_iterator(); ++It)
        Numbers.push_back(std::stoi(It->str()));
    return Numbers;
}

// The bytes a ".db" export lists.
std::vector<int> DbBytes(const std::string& Text)
{
    std::vector<int> Bytes;
    const std::regex Byte("0x([0-9A-Fa-f]{2})");
    for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Byte); It != std::sregex_iterator(); ++It)
        Bytes.push_back(std::stoi((*It)[1].str(), nullptr, 16));
    return Bytes;
}

class CliReplay : public TCliScratch {
protected:
    // good.sr: a flash's ID read (9F, EF 40 14) as sigrok-cli writes a session; empty when it could not.
    std::string GoodSession()
    {
        TAnalyserCapture Capture(true);
        Capture.Read({0x9F}, {0xEF, 0x40, 0x14});
        WriteFile("good.vcd", Capture.Vcd());
        if (system(("sigrok-cli -I vcd -i " + At("good.vcd") + " -O srzip -o " + At("good.sr")).c_str()) != 0)
            return {};
        return FileText(At("good.sr"));
    }
};

// As VCD and as a sigrok session.
TEST_F(CliReplay, AFlashWriteRecordedByKorvaneGivesTheSameImage)
{
    WriteFile("firmware.bin", RandomBytes(3000, 7));
    for (const std::string Trace : {"write.vcd", "write.sr"}) {
        std::remove(At("recorded.bin").c_str());
        std::remove(At("replayed.bin").c_str());
        const auto Recorded = Run({"--flash-image", "{dir}/recorded.bin", "--trace", "{dir}/" + Trace, "flash", "write",
            "{dir}/firmware.bin", "--offset", "0x2100"});
        ASSERT_EQ(Recorded.ExitCode, 0) << Recorded.Err;
        EXPECT_EQ(Recorded.Err.find("trace"), std::string::npos) << "nothing to say of a regular file";
        const auto Result
            = Run({"replay", "{dir}/" + Trace, "--device", "flash", "--flash-image", "{dir}/replayed.bin"});
        ASSERT_EQ(Result.ExitCode, 0) << Trace << ": " << Result.Err;
        EXPECT_EQ(FileText(At("replayed.bin")), FileText(At("recorded.bin"))) << Trace;
        EXPECT_NE(Result.Out.find("wrote the flash's cells to"), std::string::npos) << Result.Out;
    }
    EXPECT_EQ(FileText(At("write.sr")).rfind("PK", 0), 0u) << "a zip archive, as sigrok sessions are";
}

TEST_F(CliReplay, AnMp3PlayRecordedByKorvaneGivesTheSameSound)
{
    ASSERT_EQ(Run({"--trace", "{dir}/play.vcd", "--sound-file", "{dir}/played.wav", "decoder", "play",
                      "{fixtures}/tone-8000-mono-8k.mp3"})
                  .ExitCode,
        0);
    const auto Result
        = Run({"--json", "replay", "{dir}/play.vcd", "--device", "decoder", "--sound-file", "{dir}/replayed.wav"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_GT(FileText(At("played.wav")).size(), 40000u);
    EXPECT_TRUE(FileText(At("replayed.wav")) == FileText(At("played.wav")));
    EXPECT_NE(Result.Out.find("\"disagreements\": 0"), std::string::npos) << Result.Out;
}

TEST_F(CliReplay, AnLcdPictureRecordedByKorvaneGivesTheSameRamAndTheGlassAsAPicture)
{
    ASSERT_EQ(Run({"--trace", "{dir}/lcd.vcd", "lcd", "image", "{fixtures}/converter-pattern.bmp"}).ExitCode, 0);
    const auto Result = Run({"--json", "replay", "{dir}/lcd.vcd", "--device", "lcd", "--lcd-image", "{dir}/glass.png"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(JsonNumbers(Result.Out, "ram"), DbBytes(FileText(KORVANE_FIXTURES "/converter-pattern.txt")));
    EXPECT_EQ(FileText(At("glass.png")).substr(1, 3), "PNG");
}

// A capture another tool made: the LCD's lines sampled at 1 MHz, stored by
// sigrok-cli in its own session format, then converted by it to VCD, with
// channels named 0..7.
TEST_F(CliReplay, ACaptureConvertedBySigrokDrivesTheLcd)
{
    TSimulatedBench Sim;
    Sim.Pin(TSimulatedBench::TDevice::Lcd);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Sim.Bench.SetRecording(true);
    PortOut(Session.Port(), DataPort, 0);
    PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable));
    const uint8_t Frame[] = {0x21, 0xC8, 0x20, 0x0C, 0x80, 0x40};
    const auto Send = [&Session](uint8_t Byte, bool Data) {
        for (int Bit = 7; Bit >= 0; --Bit) {
            const uint8_t Lines = uint8_t(1u << PinReset | (Data ? 1u << PinDC : 0) | ((Byte >> Bit) & 1) << PinData);
            PortOut(Session.Port(), DataPort, Lines);
            PortOut(Session.Port(), DataPort, uint8_t(Lines | 1u << PinClock));
        }
    };
    for (uint8_t Byte : Frame)
        Send(Byte, false);
    for (uint8_t Byte : {0xDE, 0xAD, 0xBE})
        Send(Byte, true);
    PortOut(Session.Port(), DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable));
    ASSERT_EQ(Sim.Lcd.Ram()[1], 0xAD);

    // One sample a microsecond, the access time: every change lands on one.
    std::string Samples;
    const TTrace& Trace = Sim.Bench.Trace();
    uint8_t Lines = Trace.BaseLines();
    size_t Next = 0;
    for (uint64_t Ns = Trace.BaseTimeNs(); Ns <= Sim.Bench.NowNs() + 5000; Ns += 1000) {
        while (Next < Trace.Size() && Trace.At(Next).TimeNs <= Ns)
            Lines = Trace.At(Next++).Lines;
        Samples += char(Lines & Line::OutputMask);
    }
    WriteFile("lines.bin", Samples);
    ASSERT_EQ(system(("sigrok-cli -I binary:numchannels=8:samplerate=1000000 -i " + At("lines.bin") + " -o "
                  + At("lines.sr") + " && sigrok-cli -i " + At("lines.sr") + " -O vcd -o " + At("lines.vcd"))
                         .c_str()),
        0)
        << "sigrok-cli is needed";
    const auto Result = Run({"--json", "--bench-log", "replay", "{dir}/lines.vcd", "--device", "lcd", "--map", "SCL=0",
        "--map", "SI=1", "--map", "RES=2", "--map", "CE=3", "--map", "DC=4"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    const std::vector<int> Ram = JsonNumbers(Result.Out, "ram");
    ASSERT_EQ(Ram.size(), 504u);
    EXPECT_EQ(std::vector<int>(Ram.begin(), Ram.begin() + 3), (std::vector<int>{0xDE, 0xAD, 0xBE}));
    const auto FromSession = Run({"--json", "--bench-log", "replay", "{dir}/lines.sr", "--device", "lcd", "--map",
        "SCL=0", "--map", "SI=1", "--map", "RES=2", "--map", "CE=3", "--map", "DC=4"});
    ASSERT_EQ(FromSession.ExitCode, 0) << FromSession.Err;
    EXPECT_EQ(JsonNumbers(FromSession.Out, "ram"), Ram) << "the session file itself, read through libsigrok";
}

// What korvane-cli says of a replay, without the capture's name and end: a
// session file ends at its last sample, a VCD at its last time.
std::string WithoutNameAndEnd(const std::string& Json)
{
    return std::regex_replace(Json, std::regex("\"capture\": \"[^\"]*\"|\"end_ns\": [0-9]+"), "");
}

TEST_F(CliReplay, AFlashSessionCaughtMidwayIsSaidOnceAndItsImageHoldsWhatItShowed)
{
    TAnalyserCapture Capture(false);
    Midway::Record(Capture, DefaultFlashPart(), Midway::ReadBack());
    WriteFile("midway.vcd", Capture.Vcd());
    const auto Result = Run({"replay", "{dir}/midway.vcd", "--device", "flash", "--flash-image", "{dir}/after.bin"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Out.find("parts from the capture"), std::string::npos) << Result.Out;
    const size_t Said = Result.Out.find("status 02 taken from the capture at ");
    ASSERT_NE(Said, std::string::npos) << Result.Out;
    EXPECT_EQ(Result.Out.find("status 02 taken", Said + 1), std::string::npos) << "said once";
    std::string Expected(DefaultFlashPart().Size, char(0xFF));
    std::copy(Midway::Written.begin(), Midway::Written.end(), Expected.begin() + Midway::WrittenAt);
    std::copy(Midway::Before.begin(), Midway::Before.end(), Expected.begin() + Midway::BeforeAt);
    EXPECT_TRUE(FileText(At("after.bin")) == Expected) << "what it wrote over what its reads showed";

    // The same capture as sigrok-cli keeps it.
    ASSERT_EQ(system(("sigrok-cli -I vcd -i " + At("midway.vcd") + " -O srzip -o " + At("midway.sr")).c_str()), 0)
        << "sigrok-cli is needed";
    const auto FromVcd = Run({"--json", "replay", "{dir}/midway.vcd", "--device", "flash"});
    const auto FromSession = Run({"--json", "replay", "{dir}/midway.sr", "--device", "flash"});
    ASSERT_EQ(FromSession.ExitCode, 0) << FromSession.Err;
    EXPECT_EQ(WithoutNameAndEnd(FromSession.Out), WithoutNameAndEnd(FromVcd.Out));
}

TEST_F(CliReplay, ADamagedOrForeignSessionFileIsRefusedWithTheLibrarysReason)
{
    const std::string Whole = GoodSession();
    ASSERT_FALSE(Whole.empty());
    WriteFile("cut.sr", Whole.substr(0, Whole.size() / 2));
    WriteFile("text.sr", "$timescale 1 ns $end\n");
    std::string Flipped = Whole;
    for (size_t I = Whole.size() / 3; I < Whole.size() / 2; ++I)
        Flipped[I] = char(~Flipped[I]);
    WriteFile("flipped.sr", Flipped);
    ASSERT_EQ(mkdir(At("folder.sr").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(At("fifo.sr").c_str(), 0600), 0) << "the library would wait on it for ever";
    for (const char* Name : {"cut.sr", "text.sr", "flipped.sr", "folder.sr", "fifo.sr", "missing.sr"}) {
        const auto Result = Run({"replay", "{dir}/" + std::string(Name), "--device", "flash"});
        EXPECT_NE(Result.ExitCode, 0) << Name;
        EXPECT_NE(Result.Err.find("as a sigrok session: "), std::string::npos) << Name << ": " << Result.Err;
        EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
    }
    // A session has no lines to point at.
    const auto NoDc = Run({"replay", "{dir}/good.sr", "--device", "lcd"});
    EXPECT_EQ(NoDc.ExitCode, 2);
    EXPECT_EQ(NoDc.Err.rfind("korvane-cli: " + At("good.sr") + ": the capture has no signal for DC", 0), 0u)
        << NoDc.Err;
}

// What is wrong with a session file is said in words, not as the library's
// "generic/unspecified error".
TEST_F(CliReplay, ASessionFileThatIsNoSessionSaysWhatIsWrong)
{
    const std::string Whole = GoodSession();
    ASSERT_FALSE(Whole.empty());
    WriteFile("cut.sr", Whole.substr(0, Whole.size() / 2));
    WriteFile("head.sr", Whole.substr(0, 4));
    WriteFile("empty.sr", "");
    WriteFile("text.sr", "$timescale 1 ns $end\n");
    ASSERT_EQ(
        system(("python3 -c \"import zipfile; zipfile.ZipFile('" + At("bare.sr") + "', 'w').writestr('version', '2')\"")
                   .c_str()),
        0);
    const struct {
        const char* Name;
        const char* Says;
    } Cases[] = {
        {"cut.sr", "it is cut short: a zip archive's entries without the directory that ends one"},
        {"head.sr", "it is cut short: a zip archive's entries without the directory that ends one"},
        {"empty.sr", "it is empty"},
        {"text.sr", "it is not a zip archive, as a sigrok session is"},
        {"bare.sr", "it holds no metadata file, as a sigrok session does"},
    };
    for (const auto& Case : Cases) {
        const auto Result = Run({"replay", "{dir}/" + std::string(Case.Name), "--device", "flash"});
        EXPECT_EQ(Result.ExitCode, 2) << Case.Name << ": " << Result.Err;
        EXPECT_EQ(Result.Err, "korvane-cli: cannot read " + At(Case.Name) + " as a sigrok session: " + Case.Says + "\n")
            << Case.Name;
    }
}

// The bench's VCD with only the lines an analyser was set up with, under
// the names it gave them (a line left out by its bench name).
std::string Probed(const std::string& Vcd, const std::map<std::string, std::string>& Kept)
{
    std::istringstream In(Vcd);
    std::string Text;
    std::set<std::string> Dropped;
    for (std::string Line; std::getline(In, Line);) {
        std::istringstream Words(Line);
        std::string Keyword, Type, Width, Id, Name;
        if (Words >> Keyword >> Type >> Width >> Id >> Name && Keyword == "$var") {
            if (!Kept.contains(Name)) {
                Dropped.insert(Id);
                continue;
            }
            Line = "$var wire 1 " + Id + " " + Kept.at(Name) + " $end";
        } else if (Line.size() > 1 && (Line[0] == '0' || Line[0] == '1') && Dropped.contains(Line.substr(1))) {
            continue;
        }
        Text += Line + "\n";
    }
    return Text;
}

// Analysers are mostly set up with four probes: CLK, MOSI, DC and CS.
TEST_F(CliReplay, AFourProbeSsd1306CaptureReplaysToItsPictureTakingResetAsHigh)
{
    const TDisplaySetup Setup{TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306)};
    const TDisplayCapture Live = RecordDisplayDrawing(At("session.vcd"), Setup, false);
    WriteFile("probed.vcd",
        Probed(FileText(At("session.vcd")), {{"SCL", "CLK"}, {"SI", "MOSI"}, {"DC", "DC"}, {"CE", "CS"}}));
    ASSERT_EQ(FileText(At("probed.vcd")).find("RES"), std::string::npos);
    const auto Result = Run({"--json", "replay", "{dir}/probed.vcd", "--device", "ssd1306"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::string Said = "no RES in the capture: taken as high";
    const size_t At = Result.Out.find(Said);
    ASSERT_NE(At, std::string::npos) << Result.Out.substr(0, 2000);
    EXPECT_EQ(Result.Out.find(Said, At + 1), std::string::npos) << "said once";
    EXPECT_EQ(Result.Out.find("no SO"), std::string::npos) << "a display has no SO to miss";
    const std::vector<int> Ram = JsonNumbers(Result.Out, "ram");
    ASSERT_EQ(Ram.size(), Live.Ram.size());
    EXPECT_TRUE(std::equal(Ram.begin(), Ram.end(), Live.Ram.begin()));
}

struct TAssumedCase {
    const char* Name;
    TDisplaySetup Setup;
    bool Midway;
    // What the replay says it assumed, each said once; none when empty.
    std::vector<std::string> Says;
    const char* Json; // one of the "assumed" entries
};

void PrintTo(const TAssumedCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ReplayAssumed : public TCliScratch, public ::testing::WithParamInterface<TAssumedCase> { };

// A display caught mid-session says each register value it assumed, once,
// and draws what the live chip drew where the capture shows how: the RAM on
// the panel the same, the TFT turned as the window says.
TEST_P(ReplayAssumed, EachRegisterValueOnceAndTheDrawingWhereTheCaptureShowsIt)
{
    const TAssumedCase& Case = GetParam();
    const TDisplayCapture Live = RecordDisplayDrawing(At("drawing.vcd"), Case.Setup, Case.Midway);
    const TDisplayControllerFacts& Facts = DisplayControllerFacts(Case.Setup.Controller);
    const auto Result = Run({"--json", "replay", "{dir}/drawing.vcd", "--device", Facts.Name});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    for (const std::string& Said : Case.Says) {
        const size_t At = Result.Err.find(Said);
        ASSERT_NE(At, std::string::npos) << Said << " in: " << Result.Err;
        EXPECT_EQ(Result.Err.find(Said, At + 1), std::string::npos) << "said twice: " << Said;
    }
    if (Case.Says.empty())
        EXPECT_EQ(Result.Err, "");
    EXPECT_NE(Result.Out.find(Case.Json), std::string::npos) << Result.Out.substr(0, 2000);
    const std::vector<int> Ram = JsonNumbers(Result.Out, "ram");
    ASSERT_EQ(Ram.size(), Live.Ram.size());
    const TDisplayPanel& P = Case.Setup.Panel;
    size_t Differ = 0;
    for (size_t I = 0; I < Ram.size(); ++I) {
        const size_t Cell = Facts.Colour ? I / 3 : I;
        const int Column = int(Cell % size_t(Facts.RamColumns));
        const int Row = int(Cell / size_t(Facts.RamColumns)) * (Facts.Colour ? 1 : 8);
        const bool OnPanel = Column >= P.X && Column < P.X + P.Width && Row >= P.Y && Row < P.Y + P.Height;
        if (OnPanel && Ram[I] != Live.Ram[I] && ++Differ <= 3)
            ADD_FAILURE() << "RAM byte " << I << ": live " << int(Live.Ram[I]) << ", replayed " << Ram[I];
    }
    EXPECT_EQ(Differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cli, ReplayAssumed,
    ::testing::Values(
        TAssumedCase{"Ssd1306Midway", {TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306)}, true,
            {"taken as the chip held them before it: contrast 7F, its reset value; display on (AF), as found running",
                "segment remap A1, as the module is mounted; COM scan remapped (C8)"},
            "{\"register\": \"contrast\", \"value\": \"7F\", \"why\": \"its reset value\", \"time_ns\": null}"},
        TAssumedCase{"St7789TurnedMidway", {TDisplayController::St7789, DefaultPanel(TDisplayController::St7789), 2},
            true,
            {": MADCTL taken as C0 (MY MX), the window (columns 0..239, rows 80..319) lies on the glass only turned so",
                "inversion on (21), as the ST7789's IPS modules are driven"},
            "{\"register\": \"MADCTL\", \"value\": \"C0 (MY MX)\""},
        TAssumedCase{"St7735QuarterTurnMidway",
            {TDisplayController::St7735, DefaultPanel(TDisplayController::St7735), 1}, true,
            {": MADCTL taken as 60 (MX MV), the window"}, "{\"register\": \"MADCTL\", \"value\": \"60 (MX MV)\""},
        TAssumedCase{"Ili9341Midway", {TDisplayController::Ili9341, DefaultPanel(TDisplayController::Ili9341)}, true,
            {": MADCTL taken as 00, its reset value: the capture writes pixels before setting it"},
            "\"register\": \"MADCTL\", \"value\": \"00\", \"why\": \"its reset value: the capture writes "
            "pixels before setting it\", \"time_ns\": "},
        // The capture holds the controller's reset: nothing is assumed.
        TAssumedCase{"Ssd1306FromItsReset", {TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306)},
            false, {}, "\"assumed\": []"},
        TAssumedCase{"St7789FromItsReset", {TDisplayController::St7789, DefaultPanel(TDisplayController::St7789), 2},
            false, {}, "\"assumed\": []"}),
    [](const ::testing::TestParamInfo<TAssumedCase>& Info) { return std::string(Info.param.Name); });

struct TRefusedCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Says;
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

const std::string Definitions = "$timescale 1 us $end\n$var wire 1 ! SCK $end\n$var wire 1 \" MOSI $end\n"
                                "$var wire 1 # CS $end\n$enddefinitions $end\n";

class ReplayRefused : public TCliScratch, public ::testing::WithParamInterface<TRefusedCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 8));
        WriteFile("small.bin", RandomBytes(4096, 9));
        WriteFile("glass.png", "an earlier run's picture");
        WriteFile("sound.wav", "an earlier run's sound");
        WriteFile("good.vcd", Definitions + "#0\n1!\n0\"\n1#\n#1\n0#\n");
        WriteFile("truncated.vcd", Definitions.substr(0, 60));
        WriteFile("unknown.vcd", Definitions + "#0\n1!\n#2\n1?\n");
        WriteFile("backwards.vcd", Definitions + "#5\n1!\n#3\n0!\n");
        WriteFile("nodc.vcd", Definitions + "#0\n1!\n");
        WriteFile("binary.vcd", RandomBytes(5000, 10));
        mkdir(At("dir").c_str(), 0755);
        symlink("truncated.vcd", At("link.vcd").c_str());
        symlink("gone.vcd", At("dangling.vcd").c_str());
        symlink("gone.sr", At("dangling.sr").c_str());
    }
};

TEST_P(ReplayRefused, WithOneLineExitTwoAndEveryFileAsItWas)
{
    const auto Before = State();
    const auto Result = Run(GetParam().Arguments, std::chrono::seconds(20));
    ASSERT_FALSE(Result.TimedOut) << "it hung";
    EXPECT_EQ(Result.ExitCode, 2) << Result.Err;
    const auto Lines = TextLines(Result.Err);
    ASSERT_EQ(Lines.size(), 1u) << Result.Err;
    EXPECT_NE(Lines[0].find(Filled(GetParam().Says)), std::string::npos) << Lines[0];
    EXPECT_EQ(Lines[0].find('\x1b'), std::string::npos) << "control characters are escaped";
    EXPECT_EQ(State(), Before);
}

#define OUTPUTS "--flash-image", "{dir}/image.bin"

INSTANTIATE_TEST_SUITE_P(Cli, ReplayRefused,
    ::testing::Values(TRefusedCase{"Truncated", {"replay", "{dir}/truncated.vcd", "--device", "flash", OUTPUTS},
                          "{dir}/truncated.vcd: line 3: the capture is cut short in this line"},
        TRefusedCase{"ThroughASymlink", {"replay", "{dir}/link.vcd", "--device", "flash", OUTPUTS},
            "line 3: the capture is cut short in this line"},
        TRefusedCase{"UnknownIdentifier", {"replay", "{dir}/unknown.vcd", "--device", "flash", OUTPUTS},
            "line 9: unknown identifier '?'"},
        TRefusedCase{"TimeGoingBackwards", {"replay", "{dir}/backwards.vcd", "--device", "flash", OUTPUTS},
            "line 8: time goes backwards: #3 after #5"},
        TRefusedCase{"MissingMappedLine",
            {"replay", "{dir}/nodc.vcd", "--device", "lcd", "--lcd-image", "{dir}/glass.png"},
            "line 5: the capture has no signal for DC (looked for DC, D/C, A0, RS or BSYNC); name one with --map "
            "DC=SIGNAL"},
        TRefusedCase{"NotAVcdAtAll", {"replay", "{dir}/binary.vcd", "--device", "flash"}, "{dir}/binary.vcd: line "},
        TRefusedCase{"Empty", {"replay", "/dev/null", "--device", "flash"}, "line 1: the file ends before"},
        TRefusedCase{"AFolder", {"replay", "{dir}/dir", "--device", "flash"}, "it is a folder"},
        TRefusedCase{
            "ADanglingLink", {"replay", "{dir}/dangling.vcd", "--device", "flash", OUTPUTS}, "{dir}/dangling.vcd"},
        TRefusedCase{"ADanglingSessionLink", {"replay", "{dir}/dangling.sr", "--device", "flash", OUTPUTS},
            "{dir}/dangling.sr as a sigrok session: there is no such file"},
        TRefusedCase{"Missing", {"replay", "{dir}/none.vcd", "--device", "flash"}, "No such file or directory"},
        TRefusedCase{
            "ControlCharactersInTheName", {"replay", "{dir}/\x1b[2J.vcd", "--device", "flash"}, "No such file"},
        TRefusedCase{"MapOfNoLine", {"replay", "{dir}/good.vcd", "--device", "flash", "--map", "CLOCK=SCK"},
            "'CLOCK=SCK' is not LINE=SIGNAL"},
        TRefusedCase{"MapOfNoSignal", {"replay", "{dir}/good.vcd", "--device", "flash", "--map", "CE=!nCS"},
            "--map CE=!nCS: the capture has no one-bit signal or bit nCS"},
        TRefusedCase{"TimeWithoutUnit", {"replay", "{dir}/good.vcd", "--device", "flash", "--from", "5"},
            "--from is a time in the capture with its unit"},
        TRefusedCase{"TimePastAnySpan", {"replay", "{dir}/good.vcd", "--device", "flash", "--to", "99999999999s"},
            "--to is a time"},
        TRefusedCase{"WindowBackwards",
            {"replay", "{dir}/good.vcd", "--device", "flash", "--from", "2ms", "--to", "1ms"},
            "--from 2ms comes after --to 1ms"},
        TRefusedCase{"UnknownDevice", {"replay", "{dir}/good.vcd", "--device", "LCD"},
            "--device is lcd, decoder, flash, vs1003, vs1053, ssd1306, sh1106, st7735, st7789 or ili9341, not 'LCD'"},
        TRefusedCase{"LcdImageForTheFlash",
            {"replay", "{dir}/good.vcd", "--device", "flash", "--lcd-image", "{dir}/glass.png"},
            "--lcd-image draws the LCD"},
        TRefusedCase{"SoundForTheLcd",
            {"replay", "{dir}/good.vcd", "--device", "lcd", "--sound-file", "{dir}/sound.wav"},
            "--sound-file records the decoder"},
        TRefusedCase{"ImageOfTheWrongSize",
            {"replay", "{dir}/good.vcd", "--device", "flash", "--flash-image", "{dir}/small.bin"}, "small.bin"},
        TRefusedCase{"LcdImageIntoAFolder", {"replay", "{dir}/good.vcd", "--device", "lcd", "--lcd-image", "{dir}/dir"},
            "{dir}/dir"},
        TRefusedCase{
            "APort", {"--port", "parport0", "replay", "{dir}/good.vcd", "--device", "flash"}, "--port does not apply"},
        TRefusedCase{"ATrace", {"--trace", "{dir}/t.vcd", "replay", "{dir}/good.vcd", "--device", "flash"},
            "--trace does not apply"}),
    [](const ::testing::TestParamInfo<TRefusedCase>& Info) { return std::string(Info.param.Name); });

// The same session read by two runs at once, under a name of odd case, and
// the same capture as VCD on standard input: each replays it whole.
TEST_F(CliReplay, ACaptureReadByTwoRunsAtOnceOddlyNamedOrOnStandardInput)
{
    TAnalyserCapture Capture(true);
    Capture.Read({0x9F}, {0xEF, 0x40, 0x14});
    WriteFile("id.vcd", Capture.Vcd());
    ASSERT_EQ(system(("sigrok-cli -I vcd -i " + At("id.vcd") + " -O srzip -o " + At("id.sR")).c_str()), 0);
    const auto Arguments = [](const std::string& Capture) {
        return std::vector<std::string>{"--json", "replay", Capture, "--device", "flash"};
    };
    TChildProcess First(Command(Arguments("{dir}/id.sR")));
    TChildProcess Second(Command(Arguments("{dir}/id.sR")));
    TChildProcess Piped(Command(Arguments("/dev/stdin")), At("id.vcd"));
    const auto One = First.Wait(std::chrono::seconds(20));
    const auto Two = Second.Wait(std::chrono::seconds(20));
    const auto Three = Piped.Wait(std::chrono::seconds(20));
    for (const auto* Result : {&One, &Two, &Three}) {
        ASSERT_EQ(Result->ExitCode, 0) << Result->Err;
        EXPECT_NE(Result->Out.find("the capture's chip answers EF 40 14"), std::string::npos) << Result->Out;
    }
    EXPECT_EQ(One.Out, Two.Out);
}

TEST_F(CliReplay, ASignalStopsAReplayWaitingOnAFifoAndNothingIsWritten)
{
    WriteFile("image.bin", RandomBytes(1 << 20, 11));
    mkfifo(At("capture.fifo").c_str(), 0644);
    const auto Before = State();
    TChildProcess Cli(
        Command({"replay", "{dir}/capture.fifo", "--device", "flash", "--flash-image", "{dir}/image.bin"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Cli.Running());
    Cli.Signal(SIGTERM);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(Result.TimedOut);
    EXPECT_LT(Result.Seconds, 1.5);
    EXPECT_EQ(Result.ExitCode, 130) << Result.Err;
    EXPECT_EQ(Result.Err, Filled("korvane-cli: stopped by a signal while reading {dir}/capture.fifo\n"));
    EXPECT_EQ(State(), Before);
}

struct TTraceTarget {
    const char* Name;
    const char* Trace;
    int ExitCode;
    const char* Says; // on stderr
};

void PrintTo(const TTraceTarget& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class TraceTargets : public TCliScratch, public ::testing::WithParamInterface<TTraceTarget> { };

// A session asked where none can go: refused before the port opens, or, on a
// FIFO read as the run goes, VCD and said; what was there is left alone.
TEST_P(TraceTargets, ASessionWhereNoneCanBeWrittenIsRefusedOrWrittenAsVcdAndSaid)
{
    const TTraceTarget& Case = GetParam();
    ASSERT_EQ(mkdir(At("folder.sr").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(At("fifo.sr").c_str(), 0600), 0);
    WriteFile("old.sr", "an earlier trace");
    std::string Read;
    std::thread Reader([&] {
        std::ifstream In(At("fifo.sr"));
        Read.assign(std::istreambuf_iterator<char>(In), {});
    });
    const auto Result = Run({"--trace", Case.Trace, "flash", "id"}, std::chrono::seconds(20));
    if (Case.ExitCode != 0 || Read.empty())
        std::ofstream(At("fifo.sr")) << ""; // lets the reader go
    Reader.join();
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Err;
    EXPECT_EQ(TextLines(Result.Err).size(), 1u) << Result.Err;
    EXPECT_NE(Result.Err.find(Filled(Case.Says)), std::string::npos) << Result.Err;
    EXPECT_EQ(FileText(At("old.sr")), "an earlier trace");
    if (std::string(Case.Trace).ends_with("fifo.sr"))
        EXPECT_EQ(Read.rfind("$version Korvane bench $end\n$timescale 1 us $end\n", 0), 0u) << Read.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(Cli, TraceTargets,
    ::testing::Values(TTraceTarget{"AFolder", "{dir}/folder.sr", 2, "cannot write {dir}/folder.sr: it is a folder"},
        TTraceTarget{"AMissingFolder", "{dir}/none/trace.sr", 2, "cannot write {dir}/none/trace.sr"},
        TTraceTarget{"AFifo", "{dir}/fifo.sr", 0,
            "korvane-cli: {dir}/fifo.sr is written as the run goes, so it gets VCD: a sigrok session needs a "
            "regular file"}),
    [](const ::testing::TestParamInfo<TTraceTarget>& Info) { return std::string(Info.param.Name); });

TEST_F(CliReplay, TwoRunsOnOneFlashImageTheSecondIsRefused)
{
    WriteFile("image.bin", RandomBytes(1 << 20, 12));
    mkfifo(At("capture.fifo").c_str(), 0644);
    TChildProcess First(
        Command({"replay", "{dir}/capture.fifo", "--device", "flash", "--flash-image", "{dir}/image.bin"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    WriteFile("good.vcd", Definitions + "#0\n1!\n");
    const auto Second = Run({"replay", "{dir}/good.vcd", "--device", "flash", "--flash-image", "{dir}/image.bin"});
    EXPECT_EQ(Second.ExitCode, 2);
    EXPECT_NE(Second.Err.find("another run of korvane-cli or Korvane is using it"), std::string::npos) << Second.Err;
    First.Signal(SIGINT);
    EXPECT_EQ(First.Wait(std::chrono::seconds(10)).ExitCode, 130);
}

} // namespace
