#include "decoder/Player.h"
#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"
#include "sim/Vs10xx.h"
#include "support/MemorySource.h"
#include "support/Vs10xxOnBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vs10xxTests;

// A stream takes as long on the bench as its sound lasts: the chip takes
// bytes as its sound needs them (Ogg packet by packet, though a page may be
// larger than the FIFO), so DREQ holds the player back. The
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

// An Ogg page whose granule position lies (about 2^54 samples) holds the
// player back no longer than its packets sound.
TEST(Vs10xxPacing, ALyingGranulePositionHoldsNothingBack)
{
    std::vector<uint8_t> File = ReadWholeFile(Fixture("tone-22050-mono-q0.ogg"));
    // The third page, the sound's, at 3381: its granule position at 6..13.
    ASSERT_EQ(std::string(File.begin() + 3381, File.begin() + 3385), "OggS");
    File[3381 + 6 + 6] = 0x40; // about 2^54 samples
    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    const uint64_t StartNs = B.Bench.NowNs();
    EXPECT_EQ(B.Play(File).End, TPlayEnd::Finished);
    EXPECT_LT(B.Bench.NowNs() - StartNs, 10'000 * Ms);
}

// A stream faster than the port (CD audio at 1 us an access, a 320 kbit/s
// MP3 on the VS1001 with the data register cached) runs dry between every
// few bursts: said once as it begins and once whole when the stream ends,
// with how often and how long it was silent, not once a burst.
TEST(Vs10xxPacing, RunningDryIsSaidOncePerEpisode)
{
    struct TCase {
        const char* Name;
        TSimulatedBench::TDevice Device;
        std::vector<uint8_t> Bytes;
    };
    const TCase Cases[] = {
        {"CD audio on the VS1053b", TSimulatedBench::TDevice::Vs1053, SquareWavFile(44100, 2, 22050)},
        {"CD audio on the VS1003", TSimulatedBench::TDevice::Vs1003, SquareWavFile(44100, 2, 22050)},
        {"320 kbit/s MP3 on the VS1001", TSimulatedBench::TDevice::Decoder,
            ReadWholeFile(Fixture("tone-44100-stereo-320k.mp3"))},
    };
    for (const TCase& Case : Cases) {
        TSimulatedBench Sim;
        Sim.Pin(Case.Device);
        TSession Session(Sim.Bench, Sim.Bench.Clock());
        Session.SetPortReads(TSession::TPortReads::Cached);
        TMemorySource Source(Case.Bytes);
        TUnattendedPlayerHost Host(Session);
        unsigned Gaps = 0;
        if (Case.Device == TSimulatedBench::TDevice::Decoder) {
            PortOut(Sim.Bench, DataPort, 0x0C);
            PlayStream(Session, Source, Host);
            Gaps = Sim.Decoder.DryGaps();
        } else {
            TVs10xx& Chip = Case.Device == TSimulatedBench::TDevice::Vs1053 ? Sim.Vs1053 : Sim.Vs1003;
            ASSERT_TRUE(Vs10xxInitialise(Session, Chip.Chip())) << Case.Name;
            PlayStream(Session, Source, Host, Vs10xxWire(Session, Chip.Chip()), 2000);
            Gaps = Chip.DryGaps();
        }
        ASSERT_GT(Gaps, 100u) << Case.Name;
        std::vector<std::string> Said;
        for (const TBenchLogEntry& Entry : Sim.Log.Entries())
            Said.push_back(Entry.Text);
        ASSERT_EQ(Said.size(), 2u) << Case.Name;
        EXPECT_TRUE(Said[0].starts_with("ran dry for ")) << Case.Name << ": " << Said[0];
        EXPECT_TRUE(Said[1].starts_with("ran dry for ")) << Case.Name << ": " << Said[1];
        EXPECT_NE(Said[1].find(" in all, " + std::to_string(Gaps) + " times in "), std::string::npos)
            << Case.Name << ": " << Said[1];
    }
}

} // namespace
