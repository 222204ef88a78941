// korvane-cli replay given captures made to exhaust it: a sigrok session
// claiming absurd channels, a VCD whose time leaps to the end of time with
// the decoder's sine test on, scopes nested without end, a device of zeros,
// a range past what a number holds, a session of toggles. Each ends with its
// exit code and one line, in memory bounded by what the capture declares;
// a long one stops within a second of a signal.
#include "CliScratch.h"

#include <zip.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace {

// A sigrok session file as sigrok-cli writes one: its version, metadata and
// samples, one byte a sample.
void MakeSession(const std::string& Path, const std::string& Metadata, const std::string& Samples)
{
    int Error = 0;
    zip_t* Archive = zip_open(Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    ASSERT_NE(Archive, nullptr);
    // Each entry's bytes copied for the archive, which frees them once written.
    const auto Add = [Archive](const char* Name, const std::string& Text) {
        void* Copy = Text.empty() ? nullptr : std::malloc(Text.size());
        if (Copy)
            std::memcpy(Copy, Text.data(), Text.size());
        zip_source_t* Source = zip_source_buffer(Archive, Copy, Text.size(), Copy ? 1 : 0);
        ASSERT_NE(Source, nullptr);
        ASSERT_GE(zip_file_add(Archive, Name, Source, ZIP_FL_OVERWRITE), 0);
    };
    Add("version", "2");
    Add("metadata", Metadata);
    Add("logic-1-1", Samples);
    ASSERT_EQ(zip_close(Archive), 0);
}

std::string SessionMetadata(const std::string& Probes, const std::string& Rate = "1 MHz")
{
    return "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n" + Probes + "samplerate=" + Rate
        + "\ntotal analog=0\nunitsize=1\n";
}

// The LCD's five lines, SCLK toggling every sample with the rest still.
std::string LcdToggles(size_t Samples)
{
    std::string Bytes(Samples, '\0');
    for (size_t I = 0; I < Samples; ++I)
        Bytes[I] = char((I & 1) | 0x04 | 0x08); // SCLK, RST high, SCE high
    return Bytes;
}

const std::string LcdProbes = "total probes=5\nprobe1=SCLK\nprobe2=SDIN\nprobe3=RST\nprobe4=SCE\nprobe5=DC\n";

// A VCD of the decoder's five lines: a reset, start-up waited out, the sine
// test's eight bytes framed by BSYNC, then a time leap near the end of what
// 64 bits of nanoseconds count.
std::string SineTestThenLeap()
{
    std::string Text = "$timescale 1 ns $end\n$var wire 1 ! SCLK $end\n$var wire 1 \" SI $end\n"
                       "$var wire 1 # XCS $end\n$var wire 1 $ RESET $end\n$var wire 1 % BSYNC $end\n"
                       "$enddefinitions $end\n#0\n0!\n0\"\n1#\n0$\n0%\n#1000\n1$\n";
    uint64_t Time = 2'000'000;
    for (const uint8_t Byte : {0x53, 0xEF, 0x6E, 0x30, 0x00, 0x00, 0x00, 0x00})
        for (int Bit = 7; Bit >= 0; --Bit) {
            Text += "#" + std::to_string(Time) + "\n" + ((Byte >> Bit) & 1 ? "1\"\n" : "0\"\n")
                + (Bit == 7 ? "1%\n" : "0%\n");
            Text += "#" + std::to_string(Time + 500) + "\n1!\n";
            Text += "#" + std::to_string(Time + 1000) + "\n0!\n";
            Time += 1000;
        }
    return Text + "#18000000000000000000\n";
}

std::string NestedScopes(size_t Depth)
{
    std::string Text = "$timescale 1 ns $end\n";
    for (size_t I = 0; I < Depth; ++I)
        Text += "$scope module m" + std::to_string(I) + " $end\n";
    return Text;
}

std::string SiblingScopes(size_t Count)
{
    std::string Text = "$timescale 1 ns $end\n";
    for (size_t I = 0; I < Count; ++I)
        Text += "$scope module m" + std::to_string(I) + " $end\n$var wire 1 ! s $end\n$upscope $end\n";
    return Text + "$enddefinitions $end\n#0\n1!\n";
}

// Writes Text to Folder/Name.
void Put(const std::string& Folder, const char* Name, const std::string& Text)
{
    std::ofstream(Folder + "/" + Name, std::ios::binary) << Text;
}

struct TBoundCase {
    const char* Name;
    // Makes the capture in the test's folder.
    std::function<void(const std::string& Folder)> Make;
    std::vector<std::string> Arguments;
    int StopSignal; // sent half a second in, 0 for none
    int ExitCode;
    const char* Says;
};

// Every case's peak memory, with room for a sanitizer's own.
constexpr long MostMiB = 200;

void PrintTo(const TBoundCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ReplayBounds : public TCliScratch, public ::testing::WithParamInterface<TBoundCase> { };

TEST_P(ReplayBounds, EndsWithOneLineInBoundedMemory)
{
    const TBoundCase& Case = GetParam();
    if (Case.Make)
        Case.Make(Folder);
    TChildProcess Cli(Command(Case.Arguments));
    if (Case.StopSignal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(Cli.Running()) << "it ended before the signal: " << Cli.Wait(std::chrono::seconds(1)).Err;
        Cli.Signal(Case.StopSignal);
    }
    const auto Result = Cli.Wait(std::chrono::seconds(60));
    ASSERT_FALSE(Result.TimedOut) << "it ran on";
    if (Case.StopSignal) {
        EXPECT_LT(Result.Seconds, 1.0) << "it took too long to stop";
    }
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Err;
    const auto Lines = TextLines(Result.Err);
    ASSERT_EQ(Lines.size(), Case.ExitCode == 0 ? 0u : 1u) << Result.Err;
    if (*Case.Says) {
        EXPECT_NE(Lines[0].find(Filled(Case.Says)), std::string::npos) << Lines[0];
    }
    EXPECT_LT(Result.PeakRssKiB, MostMiB * 1024) << "peak " << Result.PeakRssKiB / 1024 << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Cli, ReplayBounds,
    ::testing::Values(
        TBoundCase{"SessionClaimingAMillionChannels",
            [](const std::string& F) { MakeSession(F + "/million.sr", SessionMetadata("total probes=1000000\n"), ""); },
            {"replay", "{dir}/million.sr", "--device", "flash"}, 0, 2,
            "it claims 1000000 logic channels; at most 256 are read"},
        TBoundCase{"SessionNamingAChannelAtLength",
            [](const std::string& F) {
                MakeSession(
                    F + "/named.sr", SessionMetadata("total probes=1\nprobe1=" + std::string(100000, 'n') + "\n"), "");
            },
            {"replay", "{dir}/named.sr", "--device", "flash"}, 0, 2,
            "it names a channel with 100000 characters; at most 256 are read"},
        TBoundCase{"TimeLeapWithTheSineTest", [](const std::string& F) { Put(F, "leap.vcd", SineTestThenLeap()); },
            {"replay", "{dir}/leap.vcd", "--device", "decoder"}, 0, 0, ""},
        TBoundCase{"TimeLeapWithTheSineTestIntoASoundFileStopped",
            [](const std::string& F) { Put(F, "leap.vcd", SineTestThenLeap()); },
            {"replay", "{dir}/leap.vcd", "--device", "decoder", "--sound-file", "/dev/null"}, SIGINT, 130,
            "stopped after replaying the capture to"},
        TBoundCase{"ScopesNestedWithoutEnd", [](const std::string& F) { Put(F, "deep.vcd", NestedScopes(100'000)); },
            {"replay", "{dir}/deep.vcd", "--device", "flash"}, 0, 2, "scopes nested more than 256 deep"},
        TBoundCase{"FiftyThousandScopes", [](const std::string& F) { Put(F, "wide.vcd", SiblingScopes(50'000)); },
            {"replay", "{dir}/wide.vcd", "--device", "flash"}, 0, 2, "the capture has no signal for SCL"},
        TBoundCase{"AnEndlessDeviceOfZeros", {}, {"replay", "/dev/zero", "--device", "flash"}, 0, 2,
            "line 1: a word of more than 131072 characters"},
        TBoundCase{"ARangePastWhatANumberHolds",
            [](const std::string& F) {
                Put(F, "range.vcd",
                    "$timescale 1 ns $end\n$var wire 2 & bus [2147483647:-2147483648] $end\n$enddefinitions $end\n");
            },
            {"replay", "{dir}/range.vcd", "--device", "flash"}, 0, 2, "does not hold 2 bits"},
        TBoundCase{"ASessionOfToggles",
            [](const std::string& F) {
                MakeSession(F + "/toggles.sr", SessionMetadata(LcdProbes), LcdToggles(2'000'000));
            },
            {"replay", "{dir}/toggles.sr", "--device", "lcd"}, 0, 0, ""},
        TBoundCase{"ASessionWithNoLogicData",
            [](const std::string& F) { MakeSession(F + "/nodata.sr", SessionMetadata(LcdProbes), ""); },
            {"replay", "{dir}/nodata.sr", "--device", "lcd"}, 0, 2,
            "{dir}/nodata.sr: the capture holds no samples of its lines: nothing to replay"},
        TBoundCase{"AVcdOfDefinitionsAlone",
            [](const std::string& F) {
                Put(F, "bare.vcd",
                    "$timescale 1 ns $end\n$var wire 1 ! SCK $end\n$var wire 1 \" MOSI $end\n"
                    "$var wire 1 # CS $end\n$enddefinitions $end\n#0\n#5\n");
            },
            {"replay", "{dir}/bare.vcd", "--device", "flash"}, 0, 2,
            "line 7: the capture holds no samples of its lines: nothing to replay"},
        TBoundCase{"ALongSessionStopped",
            [](const std::string& F) {
                MakeSession(F + "/long.sr", SessionMetadata(LcdProbes), LcdToggles(50'000'000));
            },
            {"replay", "{dir}/long.sr", "--device", "lcd"}, SIGTERM, 130, "stopped after replaying the capture to"}),
    [](const ::testing::TestParamInfo<TBoundCase>& Info) { return std::string(Info.param.Name); });

using ReplaySessionTime = TCliScratch;

// A session's end is its last sample, though its lines stand still: 100 s of
// samples at 1 kHz replay to 100 s, whether the lines moved at the end or not.
TEST_F(ReplaySessionTime, IsSaidToTheSessionsLastSample)
{
    std::string Moving = std::string(100'000, char(0x0C));
    Moving.back() = char(0x0D);
    for (const auto& [Name, Samples] :
        {std::pair{"still", std::string(100'000, char(0x0C))}, std::pair{"moving", Moving}}) {
        MakeSession(Folder + "/" + Name + ".sr", SessionMetadata(LcdProbes, "1 kHz"), Samples);
        const auto Result = Run({"--json", "replay", "{dir}/" + std::string(Name) + ".sr", "--device", "lcd"});
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_NE(Result.Out.find("\"end_ns\": 100000000000"), std::string::npos)
            << Name << ": " << Result.Out.substr(0, 400);
        const auto Said = Run({"replay", "{dir}/" + std::string(Name) + ".sr", "--device", "lcd"});
        EXPECT_NE(Said.Out.find(", to 100.000000 s"), std::string::npos) << Said.Out;
    }
}

} // namespace
