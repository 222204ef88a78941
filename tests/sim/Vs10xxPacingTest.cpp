#include "Vs10xxBench.h"
#include "sim/Vs10xx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vs10xxTests;

// A stream takes as long on the bench as its sound lasts: the chip takes
// bytes as its sound needs them, so DREQ holds the player back however far
// ahead the bench's decoder must read (a whole Ogg page) to make it. The
// port is one fast enough (100 ns an access) that sending the headers
// before the sound costs no time worth the name.
TEST(Vs10xxPacing, AStreamPlaysInItsOwnTime)
{
    struct TCase {
        TVs10xxChip Chip;
        const char* File;
        std::vector<uint8_t> Bytes;
    };
    const TCase Cases[] = {
        {TVs10xxChip::Vs1053, "tone-22050-mono-q0.ogg", ReadWholeFile(Fixture("tone-22050-mono-q0.ogg"))},
        {TVs10xxChip::Vs1053, "tone-44100-stereo-q0.ogg", ReadWholeFile(Fixture("tone-44100-stereo-q0.ogg"))},
        {TVs10xxChip::Vs1053, "tone-44100-stereo-128k.mp3", ReadWholeFile(Fixture("tone-44100-stereo-128k.mp3"))},
        {TVs10xxChip::Vs1003, "tone-22050-mono-64k.mp3", ReadWholeFile(Fixture("tone-22050-mono-64k.mp3"))},
        {TVs10xxChip::Vs1053, "1.5 s of 22.05 kHz mono WAV", SquareWavFile(22050, 1, 33075)},
        {TVs10xxChip::Vs1003, "1.5 s of 44.1 kHz stereo WAV", SquareWavFile(44100, 2, 66150)},
    };
    for (const TCase& Case : Cases) {
        Vs10xxBench B(Case.Chip);
        B.Bench.SetAccessTimeNs(100);
        ASSERT_TRUE(B.Initialise());
        const uint64_t StartNs = B.Bench.NowNs();
        B.Play(Case.Bytes);
        const double PlayedSeconds = double(B.Bench.NowNs() - StartNs) / 1e9;
        const double Seconds = double(B.Chip.StreamSoundNs()) / 1e9;
        ASSERT_GT(Seconds, 1.0) << Case.File;
        EXPECT_NEAR(PlayedSeconds, Seconds, Seconds * 0.05) << Case.File;
    }
}

} // namespace
