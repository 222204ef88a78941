// Calls of korvane-cli as a new user makes them: data through standard input
// and output with every message on standard error, and the bench carried
// from one call to the next.
#include "CliScratch.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <bit>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>
#include <unistd.h>

namespace {

std::string Fixture(const std::string& Name)
{
    return FileText(std::string(KORVANE_FIXTURES) + "/" + Name);
}

struct TStreamCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Input; // standard input, filled in
    const char* OutFile; // standard output holds this file's bytes,
    size_t OutLength; // these first ones (0 for all)
    const char* ErrSays; // a piece of standard error
};

void PrintTo(const TStreamCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class CliStreams : public TCliScratch, public ::testing::WithParamInterface<TStreamCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 7));
    }
};

// What goes to standard output is the data alone, byte for byte; the plain
// lines, or the JSON object, go to standard error beside it.
TEST_P(CliStreams, DataAloneOnStandardOutput)
{
    const TStreamCase& Case = GetParam();
    const auto Result = RunChild(Command(Case.Arguments), std::chrono::seconds(30), Filled(Case.Input));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::string Expected = FileText(Filled(Case.OutFile));
    EXPECT_EQ(Result.Out, Case.OutLength ? Expected.substr(0, Case.OutLength) : Expected);
    EXPECT_NE(Result.Err.find(Filled(Case.ErrSays)), std::string::npos) << Result.Err;
}

#define IMAGE "--flash-image", "{dir}/image.bin"

INSTANTIATE_TEST_SUITE_P(Cli, CliStreams,
    ::testing::Values(TStreamCase{"FlashReadToStandardOutput", {IMAGE, "flash", "read", "-", "--length", "32"},
                          "/dev/null", "{dir}/image.bin", 32, "read 32 bytes from 0x000000 to -"},
        TStreamCase{"JsonBesideTheData", {"--json", IMAGE, "flash", "read", "-", "--length", "4"}, "/dev/null",
            "{dir}/image.bin", 4, "{\"command\": \"flash read\", \"offset\": 0, \"length\": 4, \"output\": \"-\""},
        TStreamCase{"ExportToStandardOutput", {"lcd", "export-image", "{fixtures}/converter-pattern.bmp", "-"},
            "/dev/null", "{fixtures}/converter-pattern.txt", 0, "wrote the picture's 504 bytes to -"},
        TStreamCase{"PictureFromStandardInput", {"lcd", "export-image", "-", "-"}, "{fixtures}/converter-pattern.bmp",
            "{fixtures}/converter-pattern.txt", 0, "504 bytes"}),
    [](const ::testing::TestParamInfo<TStreamCase>& Info) { return std::string(Info.param.Name); });

class CliCalls : public TCliScratch {
protected:
    // The glass a call drew: how many of its pixels are dark.
    int DarkPixels(const std::string& Name) const
    {
        const QImage Glass(QString::fromStdString(At(Name)));
        EXPECT_FALSE(Glass.isNull()) << Name;
        int Dark = 0;
        for (int Y = 0; Y < Glass.height(); ++Y)
            for (int X = 0; X < Glass.width(); ++X)
                Dark += qGray(Glass.pixel(X, Y)) < 100;
        return Dark;
    }
};

// A flash write from standard input lands where the same file would, its
// lines on standard output as ever.
TEST_F(CliCalls, AWriteFromStandardInputLandsWhereAFileWould)
{
    WriteFile("image.bin", RandomBytes(1 << 20, 7));
    WriteFile("data.bin", RandomBytes(4096, 8));
    const auto Result
        = RunChild(Command({IMAGE, "flash", "write", "-", "--offset", "0x2000", "--backup", "{dir}/write.recovery"}),
            std::chrono::seconds(30), At("data.bin"));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(TextLines(Result.Out),
        (std::vector<std::string>{"wrote 4096 bytes at 0x002000", "verified 4096 bytes at 0x002000"}));
    EXPECT_EQ(FileText(At("image.bin")).substr(0x2000, 4096), FileText(At("data.bin")));
}

// "lcd init" in one call and "lcd image" in the next show the picture with
// --bench-state, dot for dot; without it the second call's LCD is as the
// port's opening reset it, blank.
TEST_F(CliCalls, TheBenchStateCarriesTheLcdFromOneCallToTheNext)
{
    const std::string Pattern = Fixture("converter-pattern.txt");
    int Dots = 0;
    const std::regex Byte("0x([0-9A-F]{2})");
    for (auto It = std::sregex_iterator(Pattern.begin(), Pattern.end(), Byte); It != std::sregex_iterator(); ++It)
        Dots += std::popcount(static_cast<unsigned>(std::stoul((*It)[1], nullptr, 16)));
    ASSERT_GT(Dots, 0);

    ASSERT_EQ(Run({"--bench-state", "{dir}/bench", "lcd", "init"}).ExitCode, 0);
    const auto Kept = Run({"--bench-state", "{dir}/bench", "--bench-log", "--lcd-image", "{dir}/kept.png", "lcd",
        "image", "{fixtures}/converter-pattern.bmp"});
    ASSERT_EQ(Kept.ExitCode, 0) << Kept.Err;
    EXPECT_EQ(Kept.Err, "") << "the LCD took it as initialised";
    EXPECT_EQ(DarkPixels("kept.png"), 9 * Dots) << "each dot drawn 3 x 3";

    const auto Fresh = Run({"--lcd-image", "{dir}/fresh.png", "lcd", "image", "{fixtures}/converter-pattern.bmp"});
    ASSERT_EQ(Fresh.ExitCode, 0) << Fresh.Err;
    EXPECT_EQ(DarkPixels("fresh.png"), 0);
}

// Two calls on one bench state at once: the second is refused while the
// first runs; the first, stopped, leaves no state behind it never wrote.
TEST_F(CliCalls, ABenchStateInUseIsRefusedToASecondCall)
{
    TChildProcess First(Command({"--access-time", "0", "--bench-state", "{dir}/bench", "decoder", "play",
        "{fixtures}/tone-44100-stereo-128k.mp3"}));
    ASSERT_TRUE(First.WaitUntil([this] { return access(At("bench").c_str(), F_OK) == 0; }, std::chrono::seconds(10)));
    const auto Second = Run({"--bench-state", "{dir}/bench", "decoder", "init"});
    EXPECT_EQ(Second.ExitCode, 2);
    EXPECT_NE(Second.Err.find("another run of korvane-cli or Korvane is using it"), std::string::npos) << Second.Err;
    First.Signal(SIGINT);
    const auto Stopped = First.Wait(std::chrono::seconds(10));
    EXPECT_EQ(Stopped.ExitCode, 130) << Stopped.Err;
    EXPECT_NE(access(At("bench").c_str(), F_OK), 0) << "a state the stopped call never wrote is left";
}

// The --json object goes wherever the lines would: with the glass on
// standard output, to standard error, whole.
TEST_F(CliCalls, TheJsonObjectMovesAsideForAGlassOnStandardOutput)
{
    const auto Result = Run({"--json", "--lcd-image", "-", "lcd", "init"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Out.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const QJsonDocument Object = QJsonDocument::fromJson(QByteArray::fromStdString(Result.Err));
    ASSERT_TRUE(Object.isObject()) << Result.Err;
    EXPECT_EQ(Object.object()["command"].toString(), "lcd init");
}

} // namespace
