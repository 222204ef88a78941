// What korvane-cli prints: numbers as documented, lines without trailing
// blanks, complete JSON for every command, file texts that cannot drive the
// terminal, large reads streamed, and streams played to their end.
#include "CliScratch.h"

#include "spi/CommandSetFile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <fcntl.h>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

class CliOutput : public TCliScratch { };

struct TPrintCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::vector<std::string> Lines;
    std::vector<const char*> JsonFields; // besides "command"
};

void PrintTo(const TPrintCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliPrints : public TCliScratch, public ::testing::WithParamInterface<TPrintCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        std::string Image(1 << 20, '\xFF');
        for (size_t I = 0; I < 16; ++I)
            Image[I] = static_cast<char>(I);
        WriteFile("image.bin", Image);
        WriteFile("head.bin", Image.substr(0, 65536));
    }
};

// Plain, every line as expected and none ending in a blank; with --json, one
// object that a JSON reader takes, with the command and its results.
TEST_P(CliPrints, PlainLinesAndCompleteJson)
{
    const TPrintCase& Case = GetParam();
    std::vector<std::string> Arguments = Case.Arguments;
    const auto Plain = Run(Arguments);
    ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;
    std::vector<std::string> Expected;
    for (const std::string& Line : Case.Lines)
        Expected.push_back(Filled(Line));
    EXPECT_EQ(TextLines(Plain.Out), Expected);
    for (const std::string& Line : TextLines(Plain.Out))
        EXPECT_TRUE(Line.empty() || Line.back() != ' ') << "'" << Line << "'";

    Arguments.insert(Arguments.begin(), "--json");
    const auto Json = Run(Arguments);
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out), &Error);
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Json.Out;
    ASSERT_TRUE(Document.isObject()) << Json.Out;
    const QJsonObject Object = Document.object();
    EXPECT_FALSE(Object["command"].toString().isEmpty());
    for (const char* Field : Case.JsonFields)
        EXPECT_TRUE(Object.contains(QLatin1String(Field))) << Field << " missing from " << Json.Out;
}

#define IMAGE "--flash-image", "{dir}/image.bin"

INSTANTIATE_TEST_SUITE_P(Cli, CliPrints,
    ::testing::Values(TPrintCase{"FlashId", {"flash", "id"}, {"EF 40 14  Winbond W25Q80DV, 1 MiB"},
                          {"id", "part", "size", "known_by"}},
        // Sizes as `flash parts` says them: whole MiB as MiB, below that KiB.
        TPrintCase{"FlashIdOf16MiB", {"--flash-chip", "W25Q128JV", "flash", "id"},
            {"EF 40 18  Winbond W25Q128JV, 16 MiB"}, {"size"}},
        TPrintCase{"FlashIdBelowAMiB", {"--flash-chip", "M25P05", "flash", "id"}, {"20 20 10  Micron M25P05, 64 KiB"},
            {"size"}},
        TPrintCase{"LeadingZeroIsDecimal",
            {IMAGE, "flash", "read", "{dir}/out.bin", "--offset", "010", "--length", "4"},
            {"read 4 bytes from 0x00000A to {dir}/out.bin"}, {"offset", "length", "output"}},
        TPrintCase{"HexOffset", {IMAGE, "flash", "read", "{dir}/out.bin", "--offset", "0x0A", "--length", "4"},
            {"read 4 bytes from 0x00000A to {dir}/out.bin"}, {"offset", "length"}},
        TPrintCase{"SectorErase", {IMAGE, "flash", "erase", "--sector", "0x3010"},
            {"erased the sector 0x003000..0x003FFF"}, {"erased", "sector"}},
        TPrintCase{"Verify", {IMAGE, "flash", "verify", "{dir}/head.bin"}, {"verified 65536 bytes at 0x000000"},
            {"offset", "length", "verified"}},
        TPrintCase{"ItemsInLowerCase", {"spi", "send", "9f", "r3"}, {"EF 40 14"}, {"read"}},
        TPrintCase{"ItemsAfter0x", {"spi", "send", "0x9F", "R3"}, {"EF 40 14"}, {"read"}},
        TPrintCase{"ValueAfter0x", {"spi", "send", "V1", "R3", "--data1", "0x9F"}, {"EF 40 14"}, {"read"}},
        TPrintCase{
            "ReadsOverLines", {IMAGE, "spi", "send", "03", "00", "00", "00", "R6"}, {"00 01 02 03", "04 05"}, {"read"}},
        TPrintCase{"Lines", {"spi", "lines", "1", "0", "1", "1", "0"}, {"CLK 1 DATA 0 CE 1 RES 1 DC 0"},
            {"CLK", "DATA", "CE", "RES", "DC"}},
        TPrintCase{
            "ListCommands", {"spi", "list", "{fixtures}/one-command.cms"}, {"Reset: V1 R1  (LSB first)"}, {"commands"}},
        TPrintCase{
            "Volume", {"decoder", "volume", "20", "0"}, {"volume -10.0 dB left, 0.0 dB right"}, {"left", "right"}},
        TPrintCase{"NewerVolume", {"decoder", "--chip", "vs1053", "volume", "21", "255"},
            {"volume -10.5 dB left, -128.0 dB right"}, {"left", "right"}},
        TPrintCase{"Sine", {"decoder", "sine", "on"}, {"sine test on"}, {"sine"}},
        TPrintCase{"DecoderInit", {"decoder", "init", "--crystal", "12.288"},
            {"initialised the decoder for a 12.288 MHz crystal"}, {"crystal"}},
        TPrintCase{"LcdText", {"lcd", "text", "Hi", "--y", "8", "--small"}, {"sent the text to the panel"},
            {"text", "x", "y", "font"}},
        TPrintCase{"LcdMode", {"lcd", "mode", "inverse"}, {"display mode inverse"}, {"mode"}},
        TPrintCase{"LcdVop", {"lcd", "vop", "0x37"}, {"vop 55"}, {"vop"}},
        TPrintCase{"LcdExport", {"lcd", "export-image", "{fixtures}/converter-pattern.bmp", "{dir}/pattern.txt"},
            {"wrote the picture's 504 bytes to {dir}/pattern.txt"}, {"output"}}),
    [](const ::testing::TestParamInfo<TPrintCase>& Info) { return std::string(Info.param.Name); });

TEST_F(CliOutput, VersionAndHelp)
{
    auto Result = Run({"--version"});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Out, "korvane-cli " KORVANE_VERSION "\n");
    Result = Run({"flash", "write", "--help"});
    EXPECT_EQ(Result.ExitCode, 0);
    for (const char* Piece : {"--offset", "--no-verify", "--timeout", "FILE"})
        EXPECT_NE(Result.Out.find(Piece), std::string::npos) << Piece;
    EXPECT_EQ(Result.Out.find("--sector"), std::string::npos) << "another command's option in the help";

    // Every text whole: the help flag's, and a command's summary line.
    Result = Run({"--help"});
    EXPECT_NE(Result.Out.find("this text; after a command, that command's help\n"), std::string::npos);
    EXPECT_NE(Result.Out.find("ports                       Lists what --port can name now.\n"), std::string::npos)
        << Result.Out;
    Result = Run({"ports", "--help"});
    EXPECT_EQ(TextLines(Result.Out).front(), "Lists what --port can name now.");
}

// Every command's help names each option's value once: CLI11 puts a named
// check beside the type ("HEX:HEX"), which reads as a value of two parts.
TEST_F(CliOutput, NoOptionNamesItsValueTwice)
{
    const std::regex Doubled(R"(\s([A-Z]+):\1\b)");
    std::vector<std::vector<std::string>> Helps = {{"--help"}};
    for (const char* Group : {"spi", "lcd", "display", "decoder", "flash", "replay", "ports"}) {
        const auto Listed = Run({Group, "--help"});
        Helps.push_back({Group, "--help"});
        bool InList = false;
        for (const std::string& Line : TextLines(Listed.Out)) {
            if (Line == "Subcommands:")
                InList = true;
            else if (InList && Line.rfind("  ", 0) == 0 && Line[2] != ' ')
                Helps.push_back({Group, Line.substr(2, Line.find(' ', 2) - 2), "--help"});
            else if (InList && Line.empty())
                InList = false;
        }
    }
    ASSERT_GT(Helps.size(), 20u) << "the groups list their commands";
    for (const auto& Arguments : Helps) {
        const auto Result = Run(Arguments);
        EXPECT_EQ(Result.ExitCode, 0) << Arguments[0];
        std::smatch Found;
        EXPECT_FALSE(std::regex_search(Result.Out, Found, Doubled))
            << Arguments[0] << " " << Arguments[1] << ": " << Found.str();
    }
}

// A command set's names and descriptions come from a file: their control
// characters are shown escaped, never sent to the terminal; Latin-1 letters
// come out as UTF-8, as the window shows them.
// The parts people hold: each once by name, with its supply and erases,
// the 1.8 V ones among them; the lines and the JSON name the same parts.
TEST_F(CliOutput, FlashPartsListsEveryPartWithItsSupply)
{
    const auto Plain = Run({"flash", "parts"});
    const auto Json = Run({"flash", "parts", "--json"});
    ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
    const QJsonObject Listed = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Out)).object();
    const QJsonArray Parts = Listed["parts"].toArray();
    EXPECT_GE(Parts.size(), 200);
    EXPECT_EQ(Listed["count"].toInt(), Parts.size());
    EXPECT_EQ(static_cast<qsizetype>(TextLines(Plain.Out).size()), Parts.size());
    std::set<QString> Names;
    int LowVoltage = 0;
    for (const QJsonValue& Value : Parts) {
        const QJsonObject Part = Value.toObject();
        const QString Name = Part["maker"].toString() + " " + Part["name"].toString();
        EXPECT_TRUE(Names.insert(Name).second) << Name.toStdString() << " listed twice";
        const QJsonArray Supply = Part["supply_mv"].toArray();
        EXPECT_GE(Supply[0].toInt(), 1650) << Name.toStdString();
        EXPECT_LE(Supply[1].toInt(), 3600) << Name.toStdString();
        EXPECT_LT(Supply[0].toInt(), Supply[1].toInt()) << Name.toStdString();
        LowVoltage += Supply[1].toInt() < 2700;
        EXPECT_FALSE(Part["erases"].toArray().isEmpty()) << Name.toStdString();
        EXPECT_FALSE(Part["source"].toString().isEmpty()) << Name.toStdString();
    }
    EXPECT_GT(LowVoltage, 20) << "the 1.8 V families are there";
    EXPECT_NE(Plain.Out.find("BF 26 43  Microchip SST26VF064B, 8 MiB, 2.7-3.6 V, erases 4 KiB, 8 KiB, 32 KiB, 64 KiB "
                             "(by region), SFDP"),
        std::string::npos);
    EXPECT_NE(Plain.Out.find("C2 25 38  Macronix MX25U12835F, 16 MiB, 1.65-2.0 V"), std::string::npos);
}

TEST_F(CliOutput, ControlCharactersFromACommandSetAreEscaped)
{
    TCommandList Set;
    auto Command = std::make_unique<TSPICommand>();
    Command->Name = "Bell\a";
    Command->Description = "line one\r\n\033[2Jcaf\xE9";
    Command->Items = {"9F", "R3"};
    Set.push_back(std::move(Command));
    WriteFile("set.cms", SerializeCommandSet(Set));

    auto Result = Run({"spi", "list", "{dir}/set.cms"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(TextLines(Result.Out),
        (std::vector<std::string>{"Bell\\x07: 9F R3  (MSB first)", "    line one", "    \\x1B[2Jcaf\xC3\xA9"}));
    Result = Run({"--json", "spi", "list", "{dir}/set.cms"});
    const QJsonArray Commands
        = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Out)).object()["commands"].toArray();
    ASSERT_EQ(Commands.size(), 1);
    EXPECT_EQ(Commands[0].toObject()["name"].toString(), QStringLiteral("Bell\a"));
    EXPECT_EQ(Commands[0].toObject()["description"].toString(), QStringLiteral("line one\r\n\033[2Jcaf\u00E9"));
    EXPECT_EQ(Commands[0].toObject()["items"].toArray().size(), 2);

    // The window's names hold Latin-1; a name typed in UTF-8 finds them.
    Result = Run({"spi", "run", "{dir}/set.cms", "BELL\a"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Out, "EF 40 14\n");
}

// 16 Mi words read: the lines come out as they are read, not at the end, so
// the memory stays flat (the benchmark reports it) and a stop ends it early.
TEST_F(CliOutput, ALargeReadStreamsItsLines)
{
    TChildProcess Cli(Command({"spi", "send", "03", "00", "00", "00", "R1000000"}));
    ASSERT_TRUE(Cli.WaitUntil([&Cli] { return TextLines(Cli.OutSoFar()).size() >= 1000; }, std::chrono::seconds(30)));
    ASSERT_TRUE(Cli.Running()) << "it ended before its lines came";
    Cli.Signal(SIGTERM);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    EXPECT_EQ(Result.ExitCode, 130);
    const auto Lines = TextLines(Result.Out);
    EXPECT_GE(Lines.size(), 1000u);
    EXPECT_LT(Lines.size(), 0x1000000u / 4);
    EXPECT_EQ(Lines[0], "FF FF FF FF");
}

// An 8 kbit/s file drains the FIFO slowly: DREQ stays low for tens of ms at a
// time, so a shorter --timeout ends the playback as a disagreement, and says
// how much reached the chip.
TEST_F(CliOutput, DreqHeldLowPastTheTimeoutEndsWithExitCode1)
{
    const auto Result = Run({"decoder", "play", "{fixtures}/tone-8000-mono-8k.mp3", "--timeout", "20"});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(TextLines(Result.Err).size(), 1u) << Result.Err;
    EXPECT_NE(Result.Err.find("the decoder held DREQ low for more than 20 ms; the playback ended after 2208 bytes"),
        std::string::npos)
        << Result.Err;
    EXPECT_EQ(Run({"decoder", "play", "{fixtures}/tone-8000-mono-8k.mp3", "--timeout", "1000"}).ExitCode, 0);
}

// What --port can name: the bench always; with nothing plugged, says so. The
// real libraries answer for adapters that are not there: one line, exit 3.
TEST_F(CliOutput, PortsListsWhatIsPluggedAndMissingAdaptersAreSaid)
{
    auto Result = Run({"ports"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    const auto Lines = TextLines(Result.Out);
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines[0], "sim  the simulated bench");
    if (Lines.size() == 2) {
        EXPECT_EQ(Lines[1], "(no adapter, GPIO chip or parallel port is plugged)");
    }
    Result = Run({"--json", "ports"});
    const QJsonObject Listed = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Out)).object();
    ASSERT_TRUE(Listed["ports"].isArray()) << Result.Out;
    EXPECT_EQ(Listed["ports"].toArray()[0].toObject()["name"].toString(), "sim");

    for (const auto& [Port, Says] : {std::pair<std::string, std::string>{"ftdi:NOSUCH01",
                                         "no FTDI adapter with an MPSSE is plugged with the serial NOSUCH01"},
             std::pair<std::string, std::string>{"ch341a:250:250", "no CH341A is plugged at USB 250:250"},
             std::pair<std::string, std::string>{"gpiochip99", "no GPIO chip named gpiochip99"}}) {
        Result = Run({"--port", Port, "lcd", "init"});
        EXPECT_EQ(Result.ExitCode, 3) << Port;
        EXPECT_EQ(Result.Err, "korvane-cli: the port " + Port + " could not be opened: " + Says + "\n");
    }
}

// A pipe is played to its end, not to the size a file would have: whether
// its writer is slower than the player, or wrote it all and left before the
// player opened /dev/stdin.
TEST_F(CliOutput, APipeIsPlayedToItsEnd)
{
    const std::string Mp3 = FileText(KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3");
    for (const int PauseUs : {0, 1000}) {
        SCOPED_TRACE(PauseUs);
        unlink(At("pipe").c_str());
        ASSERT_EQ(mkfifo(At("pipe").c_str(), 0600), 0);
        std::thread Writer([this, &Mp3, PauseUs] {
            const int Pipe = open(At("pipe").c_str(), O_WRONLY);
            for (size_t At = 0; At < Mp3.size(); At += 1000) {
                EXPECT_GT(write(Pipe, Mp3.data() + At, std::min<size_t>(1000, Mp3.size() - At)), 0);
                usleep(PauseUs);
            }
            close(Pipe);
        });
        const auto Result
            = RunChild(Command({"--json", "decoder", "play", "/dev/stdin"}), std::chrono::seconds(60), At("pipe"));
        Writer.join();
        EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_NE(Result.Out.find("\"bytes_sent\": " + std::to_string(Mp3.size())), std::string::npos) << Result.Out;
    }
}

// A file cut short while it plays ends the playback where it now ends,
// instead of waiting for bytes that will never come.
TEST_F(CliOutput, AFileCutShortWhilePlayingEnds)
{
    WriteFile("song.mp3", FileText(KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3"));
    TChildProcess Cli(Command({"--access-time", "0", "decoder", "play", "{dir}/song.mp3"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(truncate(At("song.mp3").c_str(), 20000), 0);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(Result.TimedOut) << "it went on waiting for the cut bytes";
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
}

// Standard output that takes no more: the write's own cause is said, also for
// lines still buffered at the end, never a silent exit 0.
struct TFullOutputCase {
    const char* Name;
    const char* Into; // the shell's redirection of standard output
    std::vector<std::string> Arguments;
    const char* Cause;
};

class CliFullOutput : public TCliScratch, public ::testing::WithParamInterface<TFullOutputCase> { };

TEST_P(CliFullOutput, SaysTheWritesCause)
{
    std::vector<std::string> Line
        = {"/bin/bash", "-c", std::string("set -o pipefail; \"$0\" \"$@\" ") + GetParam().Into};
    for (const std::string& Word : Command(GetParam().Arguments))
        Line.push_back(Word);
    const auto Result = RunChild(Line);
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_EQ(TextLines(Result.Err),
        std::vector<std::string>{std::string("korvane-cli: cannot write the standard output: ") + GetParam().Cause});
}

#define LARGE_READ "spi", "send", "03", "00", "00", "00", "R10000"
INSTANTIATE_TEST_SUITE_P(Cli, CliFullOutput,
    ::testing::Values(
        TFullOutputCase{"OneLineLeftInTheBuffer", ">/dev/full", {"flash", "id"}, "No space left on device"},
        TFullOutputCase{"JsonAtTheEnd", ">/dev/full", {"--json", "flash", "id"}, "No space left on device"},
        TFullOutputCase{"ManyLines", ">/dev/full", {LARGE_READ}, "No space left on device"},
        TFullOutputCase{"ManyLinesAsJson", ">/dev/full", {"--json", LARGE_READ}, "No space left on device"},
        // More than a pipe holds, so the reader's end is closed before the last line.
        TFullOutputCase{"ClosedPipe", "| head -c 10 >/dev/null", {"spi", "send", "03", "00", "00", "00", "R100000"},
            "Broken pipe"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// `spi send` says a 1.8 V part, as the flash commands do, before a frame that
// would change a flash; the rest of the console sends what it always sent.
struct TLowVoltageCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Warned;
};

class CliSpiLowVoltage : public TCliScratch, public ::testing::WithParamInterface<TLowVoltageCase> { };

TEST_P(CliSpiLowVoltage, IsSaidBeforeAChange)
{
    const auto Result = Run(GetParam().Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Said = TextLines(Result.Err);
    if (GetParam().Warned)
        EXPECT_EQ(Said,
            std::vector<std::string>{"korvane-cli: the GigaDevice GD25LQ16 is a 1.8 V part (1.65-2.0 V), "
                                     "which a 3.3 V adapter can damage: use a 1.8 V adapter"});
    else
        EXPECT_EQ(Said, std::vector<std::string>{});
}

#define LOW_VOLTAGE "--flash-chip", "GD25LQ16"
INSTANTIATE_TEST_SUITE_P(Cli, CliSpiLowVoltage,
    ::testing::Values(TLowVoltageCase{"ChipErase", {LOW_VOLTAGE, "spi", "send", "06", "C7"}, true},
        TLowVoltageCase{"ChipEraseInLowerCase", {LOW_VOLTAGE, "spi", "send", "0xc7"}, true},
        TLowVoltageCase{"SectorErase", {LOW_VOLTAGE, "spi", "send", "20", "00", "10", "00"}, true},
        TLowVoltageCase{"PageProgram", {LOW_VOLTAGE, "spi", "send", "02", "00", "00", "00", "55"}, true},
        TLowVoltageCase{"ReadingTheId", {LOW_VOLTAGE, "spi", "send", "9F", "R3"}, false},
        TLowVoltageCase{"LsbFirstIsNoErase", {LOW_VOLTAGE, "spi", "send", "C7", "--lsb-first"}, false},
        TLowVoltageCase{"ThreeVoltPart", {"spi", "send", "06", "C7"}, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
