// One --bench-state through calls for different devices, as a user chains
// them: each device's part comes back to the next call that uses it, whatever
// the calls between used.
#include "CliScratch.h"

#include "sim/BenchState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

using CliBenchState = TCliScratch;
using TDevice = TSimulatedBench::TDevice;

// The bench the next call meets: Plug sets it up as that call would.
void Meet(const std::string& State, TSimulatedBench& Sim, std::string* Note = nullptr)
{
    const std::string Bytes = FileText(State);
    ASSERT_TRUE(LoadBenchState(Sim, std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Note));
}

std::vector<uint8_t> IliRam(const std::string& State)
{
    TSimulatedBench Sim;
    Sim.ChooseDisplay(TDisplayController::Ili9341, DefaultPanel(TDisplayController::Ili9341));
    Meet(State, Sim);
    return Sim.Display().RamBytes();
}

// A picture on a kept ILI9341, then an LCD, a decoder, the bare lines and
// another display on the same state: the ILI9341's RAM stays the picture's.
TEST_F(CliBenchState, AKeptDisplayOutlivesCallsForOtherDevices)
{
    ASSERT_EQ(Run({"--bench-state", "{dir}/bench", "display", "--controller", "ili9341", "init"}).ExitCode, 0);
    const auto Drawn = Run({"--bench-state", "{dir}/bench", "display", "--controller", "ili9341", "image",
        "{fixtures}/converter-pattern.bmp"});
    ASSERT_EQ(Drawn.ExitCode, 0) << Drawn.Err;
    const std::vector<uint8_t> Picture = IliRam(At("bench"));
    TSimulatedBench PowerOn;
    PowerOn.ChooseDisplay(TDisplayController::Ili9341, DefaultPanel(TDisplayController::Ili9341));
    ASSERT_NE(Picture, PowerOn.Display().RamBytes());

    const std::vector<std::vector<std::string>> Calls = {
        {"lcd", "init"},
        {"decoder", "volume", "10", "20"},
        {"spi", "lines", "0", "0", "1", "1", "0"},
        {"display", "--controller", "ssd1306", "clear"},
    };
    for (const auto& Call : Calls) {
        SCOPED_TRACE(Call[0]);
        std::vector<std::string> Line = {"--bench-state", "{dir}/bench"};
        Line.insert(Line.end(), Call.begin(), Call.end());
        const auto Result = Run(Line);
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(IliRam(At("bench")), Picture) << "the ILI9341's RAM was thrown away";
    }
    // And what each call did is kept beside it.
    TSimulatedBench Next;
    Meet(At("bench"), Next);
    EXPECT_EQ(Next.Decoder.Register(Vs1001::Volume), 10 << 8 | 20);
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal) << "the LCD as lcd init left it";
}

// The loudest sample of each channel of a 16-bit stereo WAV the bench wrote.
std::array<int, 2> Peaks(const std::string& Wav)
{
    std::array<int, 2> Peak{};
    for (size_t At = 44; At + 4 <= Wav.size(); At += 4)
        for (size_t Channel = 0; Channel < 2; ++Channel) {
            const auto Sample = int16_t(uint8_t(Wav[At + 2 * Channel]) | uint8_t(Wav[At + 2 * Channel + 1]) << 8);
            Peak[Channel] = std::max(Peak[Channel], std::abs(int(Sample)));
        }
    return Peak;
}

// The newer decoders chained on one state as the VS1001 is: the registers
// init and volume set are the next call's, whose sound is quieter by the
// volume's 5 and 10 dB; played without the state, the stream is as loud as
// it was recorded.
TEST_F(CliBenchState, TheNewerDecodersChainInitVolumeAndPlay)
{
    for (const auto& [Chip, Device] : {std::pair{"vs1003", TDevice::Vs1003}, std::pair{"vs1053", TDevice::Vs1053}}) {
        SCOPED_TRACE(Chip);
        const std::string State = At(std::string(Chip) + ".state");
        const std::string ChipName = Chip;
        const auto Decoder = [&](std::vector<std::string> Call, bool Kept = true) {
            std::vector<std::string> Line = {"decoder", "--chip", ChipName};
            if (Kept)
                Line.insert(Line.begin(), {"--bench-state", State});
            Line.insert(Line.end(), Call.begin(), Call.end());
            return Run(Line);
        };
        const auto Init = Decoder({"init"});
        ASSERT_EQ(Init.ExitCode, 0) << Init.Err;
        const auto Volume = Decoder({"volume", "10", "20"});
        ASSERT_EQ(Volume.ExitCode, 0) << Volume.Err;
        TSimulatedBench Next;
        Meet(State, Next);
        const TVs10xx& Kept = Device == TDevice::Vs1003 ? Next.Vs1003 : Next.Vs1053;
        EXPECT_EQ(Kept.Register(Vs10xx::Volume), 10 << 8 | 20);
        EXPECT_TRUE(Kept.Register(Vs10xx::Mode) & Vs10xx::SmSdiNew) << "the new mode init set";
        EXPECT_NE(Kept.Register(Vs10xx::ClockF), 0) << "the clock init set";

        const std::string Tone = "{fixtures}/tone-44100-stereo-128k.mp3";
        const auto Played = Run(
            {"--bench-state", State, "--sound-file", "{dir}/chained.wav", "decoder", "--chip", Chip, "play", Tone});
        ASSERT_EQ(Played.ExitCode, 0) << Played.Err;
        const auto Fresh = Run({"--sound-file", "{dir}/fresh.wav", "decoder", "--chip", Chip, "play", Tone});
        ASSERT_EQ(Fresh.ExitCode, 0) << Fresh.Err;
        const std::array<int, 2> Loud = Peaks(FileText(At("fresh.wav")));
        const std::array<int, 2> Quiet = Peaks(FileText(At("chained.wav")));
        ASSERT_GT(Loud[0], 1000);
        EXPECT_NEAR(Quiet[0], Loud[0] * std::pow(10.0, -5.0 / 20), Loud[0] / 100.0);
        EXPECT_NEAR(Quiet[1], Loud[1] * std::pow(10.0, -10.0 / 20), Loud[1] / 100.0);
    }
}

} // namespace
