// korvane-cli decoder --chip vs1003|vs1053 and replay --device vs1003|vs1053:
// our own playback recorded through the bench's trace replays to the same
// sound; a stream the chip does not decode is refused before anything is
// sent; a signal during a stream's read stops it and says what went; a
// recording is a WAV of the test tone; a plugin loads and says what it started.
#include "CliScratch.h"

#include "support/Mp3Reference.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TPlaybackCase {
    const char* Name;
    const char* Chip;
    const char* File;
};

class Vs10xxReplay : public TCliScratch, public ::testing::WithParamInterface<TPlaybackCase> { };

TEST_P(Vs10xxReplay, OurOwnPlaybackReplaysToTheSameSound)
{
    const TPlaybackCase& Case = GetParam();
    const auto Played = Run({"--trace", "{dir}/play.vcd", "--sound-file", "{dir}/live.wav", "decoder", "--chip",
        Case.Chip, "play", std::string("{fixtures}/") + Case.File});
    ASSERT_EQ(Played.ExitCode, 0) << Played.Err;
    const auto Replayed
        = Run({"--bench-log", "--sound-file", "{dir}/replayed.wav", "replay", "{dir}/play.vcd", "--device", Case.Chip});
    ASSERT_EQ(Replayed.ExitCode, 0) << Replayed.Err;
    EXPECT_EQ(Replayed.Err, "");
    const std::vector<uint8_t> Live = ReadWholeFile(At("live.wav"));
    // All of the stream was heard: its samples, doubled to stereo, after the header.
    const std::string Fixture = std::string(KORVANE_FIXTURES) + "/" + Case.File;
    const size_t Samples = std::string(Case.File).ends_with(".ogg") ? DecodeOggFile(Fixture).Stereo.size()
                                                                    : DecodeMp3File(Fixture).Stereo.size();
    EXPECT_EQ(Live.size(), 44 + 2 * Samples);
    EXPECT_TRUE(ReadWholeFile(At("replayed.wav")) == Live);
}

INSTANTIATE_TEST_SUITE_P(Cli, Vs10xxReplay,
    ::testing::Values(TPlaybackCase{"Vs1053Mp3", "vs1053", "tone-22050-mono-64k.mp3"},
        TPlaybackCase{"Vs1053Ogg", "vs1053", "tone-22050-mono-q0.ogg"},
        TPlaybackCase{"Vs1003Mp3", "vs1003", "tone-8000-mono-8k.mp3"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class Vs10xxCli : public TCliScratch { };

struct TRefusedCase {
    const char* Name;
    const char* Chip;
    std::string Bytes;
    const char* Says;
};

class Vs10xxRefused : public TCliScratch, public ::testing::WithParamInterface<TRefusedCase> { };

TEST_P(Vs10xxRefused, BeforeAnythingIsSentNamingTheFormatAndTheChip)
{
    const TRefusedCase& Case = GetParam();
    WriteFile("stream", Case.Bytes);
    const auto Before = State();
    const auto Result = Run(
        {"--sound-file", "{dir}/heard.wav", "--bench-log", "decoder", "--chip", Case.Chip, "play", "{dir}/stream"});
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_EQ(TextLines(Result.Err), std::vector<std::string>{Filled(Case.Says)});
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(State(), Before);
}

using namespace std::literals;
// A stream's start with the rest of a file behind it.
std::string Padded(const std::string& Start)
{
    return Start + std::string(4096, '\x55');
}

INSTANTIATE_TEST_SUITE_P(Cli, Vs10xxRefused,
    ::testing::Values(TRefusedCase{"OggOnTheVs1003", "vs1003", Padded("OggS\0\x02\0\0"s),
                          "korvane-cli: {dir}/stream is an Ogg Vorbis stream, which the VS1003 does not decode; "
                          "nothing was sent"},
        TRefusedCase{"ExtensibleWavOnTheVs1053", "vs1053",
            Padded("RIFF\x24\0\0\0WAVEfmt \x28\0\0\0\xFE\xFF\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0"s),
            "korvane-cli: {dir}/stream is a WAV of WAVE_FORMAT_EXTENSIBLE (0xFFFE), which the VS1053b does not "
            "decode (it takes PCM of 8 or 16 bits, IMA ADPCM and MP3); nothing was sent"},
        TRefusedCase{"Mp4OnTheVs1003", "vs1003",
            Padded("\0\0\0\x20"
                   "ftypM4A "s),
            "korvane-cli: {dir}/stream is an MP4 file, which the VS1003 does not decode; nothing was sent"},
        TRefusedCase{"WavCutInItsHeader", "vs1053", "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0"s,
            "korvane-cli: {dir}/stream is a WAV that ends inside its format chunk, with no sound to play; nothing "
            "was sent"},
        TRefusedCase{"EmptyOnTheVs1003", "vs1003", ""s,
            "korvane-cli: {dir}/stream holds no stream the VS1003 takes (those start with an MPEG frame or a WAV, "
            "MIDI or WMA header); nothing was sent"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A FIFO whose writer gave the start of a stream and then nothing: the read
// waits, a signal ends it, and the run says how much went to the chip.
struct TStreamStopCase {
    const char* Name;
    const char* Chip;
    const char* ReplayDevice;
    int Signal;
    // What the writer gives: the start that the chip's FIFO holds whole, or
    // the whole stream, most of which then waits for DREQ at the stop.
    size_t Written;
    const char* Says; // {sent}: the bytes the chip took
};

class Vs10xxStreamStop : public TCliScratch, public ::testing::WithParamInterface<TStreamStopCase> { };

TEST_P(Vs10xxStreamStop, EndsWithinASecondSayingWhatWasSent)
{
    const TStreamStopCase& Case = GetParam();
    ASSERT_EQ(mkfifo(At("slow.fifo").c_str(), 0600), 0);
    // A stream of 1000 bytes a second (3672 in all), its first 2048 filling the chip's FIFO.
    std::ifstream In(KORVANE_FIXTURES "/tone-8000-mono-8k.mp3", std::ios::binary);
    std::string Start(Case.Written, '\0');
    In.read(Start.data(), static_cast<std::streamsize>(Start.size()));
    ASSERT_EQ(In.gcount(), static_cast<std::streamsize>(Start.size()));
    TChildProcess Cli(Command({"--access-time", "0", "--trace", "{dir}/stop.vcd", "decoder", "--chip", Case.Chip,
        "play", "{dir}/slow.fifo"}));
    const int Writer = open(At("slow.fifo").c_str(), O_WRONLY);
    ASSERT_GE(Writer, 0);
    ASSERT_EQ(write(Writer, Start.data(), Start.size()), static_cast<ssize_t>(Start.size()));
    // All of it sent, the read waiting on the writer, the chip playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Cli.Running()) << Cli.Wait(std::chrono::seconds(1)).Err;
    Cli.Signal(Case.Signal);
    const auto Result = Cli.Wait(std::chrono::seconds(10));
    close(Writer);
    ASSERT_FALSE(Result.TimedOut);
    EXPECT_EQ(Result.ExitCode, 130);
    const std::vector<std::string> Lines = TextLines(Result.Err);
    ASSERT_EQ(Lines.size(), 1u) << Result.Err;
    const std::string Says = Filled(Case.Says);
    const size_t Sent = Says.find("{sent}");
    if (Sent == std::string::npos) {
        EXPECT_EQ(Lines[0], Says);
    } else {
        // Whatever the chip took by then, no more than was written, and at least its FIFO.
        const std::string Before = Says.substr(0, Sent);
        const std::string After = Says.substr(Sent + 6);
        ASSERT_TRUE(Lines[0].starts_with(Before) && Lines[0].ends_with(After)) << Lines[0];
        const std::string Count = Lines[0].substr(Before.size(), Lines[0].size() - Before.size() - After.size());
        ASSERT_TRUE(!Count.empty() && Count.find_first_not_of("0123456789") == std::string::npos) << Lines[0];
        EXPECT_GE(std::stoul(Count), 2048u);
        EXPECT_LE(std::stoul(Count), Case.Written);
    }
    // The trace holds the run to its end and replays.
    const auto Replayed = Run({"replay", "{dir}/stop.vcd", "--device", Case.ReplayDevice});
    EXPECT_EQ(Replayed.ExitCode, 0) << Replayed.Err;
}

INSTANTIATE_TEST_SUITE_P(Cli, Vs10xxStreamStop,
    ::testing::Values(TStreamStopCase{"Vs1053Interrupted", "vs1053", "vs1053", SIGINT, 2048,
                          "korvane-cli: stopped by a signal after 2048 bytes of {dir}/slow.fifo; the stream was "
                          "ended on the chip"},
        TStreamStopCase{"Vs1053Terminated", "vs1053", "vs1053", SIGTERM, 2048,
            "korvane-cli: stopped by a signal after 2048 bytes of {dir}/slow.fifo; the stream was ended on the chip"},
        TStreamStopCase{"Vs1003HungUp", "vs1003", "vs1003", SIGHUP, 2048,
            "korvane-cli: stopped by a signal after 2048 bytes of {dir}/slow.fifo; the stream was ended on the chip"},
        TStreamStopCase{"Vs1001Interrupted", "vs1001", "decoder", SIGINT, 2048,
            "korvane-cli: stopped by a signal after 2048 bytes of {dir}/slow.fifo; the decoder was reset as "
            "\"Stop\" does"},
        // The rest waiting for DREQ: the stop cancels the stream rather than play the FIFO out.
        TStreamStopCase{"Vs1053WithItsFifoFull", "vs1053", "vs1053", SIGINT, 3672,
            "korvane-cli: stopped by a signal after {sent} bytes of {dir}/slow.fifo; the stream was ended on the "
            "chip"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(Vs10xxCli, ARecordingIsAnImaAdpcmWavOfTheTestTone)
{
    const auto Result = Run(
        {"--json", "decoder", "--chip", "vs1053", "record", "{dir}/tone.wav", "--seconds", "0.5", "--rate", "16000"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_NE(Result.Out.find("\"samples\": 8080, \"rate\": 16000"), std::string::npos) << Result.Out;
    const std::vector<uint8_t> Wav = ReadWholeFile(At("tone.wav"));
    ASSERT_GT(Wav.size(), 60u);
    EXPECT_EQ(std::string(Wav.begin(), Wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(Wav.begin() + 8, Wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Wav[20] | Wav[21] << 8, 0x11);
    EXPECT_EQ(Wav[24] | Wav[25] << 8, 16000);
    // 16 blocks of 505 samples make half a second.
    EXPECT_EQ(Wav.size(), 60u + 16 * 256);
    // The chip plays its own recording back.
    const auto Played
        = Run({"--sound-file", "{dir}/heard.wav", "decoder", "--chip", "vs1053", "play", "{dir}/tone.wav"});
    ASSERT_EQ(Played.ExitCode, 0) << Played.Err;
    EXPECT_EQ(ReadWholeFile(At("heard.wav")).size(), 44u + 16 * 505 * 4);
}

// The VS1003's AICTRL0 divides CLKI where the recorder writes a rate: refused
// at the command line, no trace, log or file begun.
TEST_F(Vs10xxCli, RecordingOnTheVs1003IsRefusedBeforeAnythingIsSent)
{
    const std::vector<std::vector<std::string>> Options
        = {{}, {"--rate", "8000"}, {"--rate", "48000", "--seconds", "1"}, {"--seconds", "0.1"}};
    for (const auto& Extra : Options) {
        const auto Before = State();
        std::vector<std::string> Args
            = {"--trace", "{dir}/rec.vcd", "--bench-log", "decoder", "--chip", "vs1003", "record", "{dir}/rec.wav"};
        Args.insert(Args.end(), Extra.begin(), Extra.end());
        const auto Result = Run(Args);
        EXPECT_EQ(Result.ExitCode, 2) << Args.size();
        EXPECT_EQ(TextLines(Result.Err),
            std::vector<std::string>{"korvane-cli: decoder record: record works on the VS1053b: the VS1003's AICTRL0 "
                                     "is a clock divider, not the rate the recorder sets; use it with --chip vs1053 "
                                     "(see korvane-cli decoder record --help)"});
        EXPECT_EQ(Result.Out, "");
        EXPECT_EQ(State(), Before);
    }
}

TEST_F(Vs10xxCli, APluginLoadsAndTheChipSaysWhatItStarted)
{
    WriteFile("patch.plg",
        "#define PLUGIN_SIZE 9\n"
        "const unsigned short plugin[9] = { /* Compressed plugin */\n"
        "  0x0007, 0x0001, 0x8050,\n  0x0006, 0x8002, 0x1234,\n  0x000a, 0x0001, 0x0050,\n};\n");
    const auto Result = Run({"--bench-log", "decoder", "--chip", "vs1053", "load-plugin", "{dir}/patch.plg"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(TextLines(Result.Out),
        std::vector<std::string>{Filled("loaded {dir}/patch.plg: 3 records, 4 register writes")});
    EXPECT_NE(
        Result.Err.find("application started at 0x0050 (2 WRAM words written since the reset)"), std::string::npos)
        << Result.Err;
    const auto Fix = Run({"decoder", "--chip", "vs1053", "midi-fix"});
    EXPECT_EQ(Fix.ExitCode, 0) << Fix.Err;
}

// The newer chips keep DECODE_TIME counting across streams until a reset:
// the player clears it, so a second stream on a kept chip reads its own time.
TEST_F(Vs10xxCli, EachStreamsDecodeTimeStartsAtZero)
{
    for (const char* Chip : {"vs1003", "vs1053"}) {
        SCOPED_TRACE(Chip);
        const std::string State = std::string("{dir}/") + Chip + ".state";
        ASSERT_EQ(Run({"--bench-state", State, "decoder", "--chip", Chip, "init"}).ExitCode, 0);
        for (int Stream = 0; Stream < 2; ++Stream) {
            const auto Played = Run({"--bench-state", State, "--json", "decoder", "--chip", Chip, "play",
                "{fixtures}/tone-44100-stereo-128k.mp3", "--read-time"});
            ASSERT_EQ(Played.ExitCode, 0) << Played.Err;
            EXPECT_NE(Played.Out.find("\"decode_time\": \"0:03\""), std::string::npos) << Stream << Played.Out;
        }
    }
}

// The decoder's help as it reads for every chip: each command's first line
// a whole sentence, the option texts without CLI11's doubled names.
TEST_F(Vs10xxCli, TheHelpIsWordedForEveryChip)
{
    struct THelpCase {
        std::vector<std::string> Arguments;
        std::vector<std::string> Says;
    };
    const std::vector<THelpCase> Cases = {
        {{"decoder", "init", "--help"},
            {"Resets the decoder and sets CLOCKF for its board's crystal, as the pages' Init buttons do."}},
        {{"decoder", "record", "--help"}, {"  --seconds SECONDS           how long to record (default 5)"}},
        {{"decoder", "midi-fix", "--help"},
            {"Takes a board that boots into real-time MIDI mode out of it.",
                "GPIO0 and GPIO1 are driven low through WRAM, then the chip gets a software reset."}},
        {{"decoder", "play", "--help"}, {"Plays a sound file, a pipe or a FIFO as the page's player does."}},
        {{"decoder", "load-plugin", "--help"}, {"Loads a VLSI plugin or patch through SCI."}},
        {{"decoder", "sine", "--help"},
            {"Starts or ends the sine test, a 1 kHz tone (on the newer chips with SM_TESTS)."}},
    };
    for (const THelpCase& Case : Cases) {
        const auto Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitCode, 0);
        const std::vector<std::string> Lines = TextLines(Result.Out);
        for (const std::string& Line : Case.Says)
            EXPECT_NE(std::find(Lines.begin(), Lines.end(), Line), Lines.end()) << Line << "\n" << Result.Out;
        for (const char* Gone : {"Init VS1001", "SECONDS:SECONDS"})
            EXPECT_EQ(Result.Out.find(Gone), std::string::npos) << Gone;
    }
    // The play's help says each chip's end of a stream.
    const std::string Play = Run({"decoder", "play", "--help"}).Out;
    for (const char* End : {"the VS1001 gets a software", "the VS1003 2048 zeros", "the VS1053b 2052 endFillBytes"})
        EXPECT_NE(Play.find(End), std::string::npos) << End;
}

// VLSI's .plg read from a FIFO as its writer gives it; the form read is said.
TEST_F(Vs10xxCli, APluginComesThroughAFifo)
{
    const std::string Plg = FileText(KORVANE_FIXTURES "/plugins/vlsi-layout.plg");
    ASSERT_EQ(mkfifo(At("plugin.fifo").c_str(), 0644), 0);
    std::thread Writer([this, &Plg] {
        const int Fifo = open(At("plugin.fifo").c_str(), O_WRONLY);
        ASSERT_GE(Fifo, 0);
        EXPECT_EQ(write(Fifo, Plg.data(), Plg.size()), ssize_t(Plg.size()));
        close(Fifo);
    });
    const auto Result = Run({"--bench-log", "decoder", "--chip", "vs1053", "load-plugin", "{dir}/plugin.fifo"});
    Writer.join();
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(TextLines(Result.Out),
        std::vector<std::string>{Filled("loaded {dir}/plugin.fifo: 4 records, 10 register writes")});
    EXPECT_NE(Result.Err.find(Filled("read {dir}/plugin.fifo as C source, the array plugin[15]")), std::string::npos)
        << Result.Err;
    EXPECT_NE(Result.Err.find("application started at 0x0050"), std::string::npos) << Result.Err;
}

} // namespace
