// korvane-cli decoder --chip vs1003|vs1053 and replay --device vs1003|vs1053:
// our own playback recorded through the bench's trace replays to the same
// sound; a recording is a WAV of the test tone; a plugin loads and says what
// it started.
#include "CliScratch.h"

#include "support/Mp3Reference.h"

#include <fcntl.h>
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
