/*
 * Plugs a simulated MP3 decoder chip into the bench and tests it from the outside, through the
 * same port transactions the player uses. Bytes go from the session over the bench's lines into
 * the chip's FIFO, and the decoded sound lands in a recorder, where it is compared with a
 * reference decoding. Simulated time moves with port accesses and with Bench.Advance, so start-up,
 * DREQ and playing times can be checked to the nanosecond. The fixture puts the lines at rest and
 * waits out the start-up before a test begins.
 */
#include "sim/Vs1001.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/FileStreamSource.h"
#include "decoder/Player.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "sim/Lines.h"
#include "sim/TraceDecoder.h"
#include "support/CaseName.h"
#include "support/Mp3Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Nanoseconds in a millisecond, the unit of the bench clock being the nanosecond.
constexpr uint64_t Ms = 1'000'000;

// The decoder on the bench with chip enable and reset at rest (high), past
// its start-up.
class Vs1001 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the chip is plugged in, so that the chip first meets CE and RES high and
        // sees no reset edge from this write.
        PortOut(Bench, DataPort, 0x0C);
        Bench.Plug(&Chip);
        Chip.AttachSink(&Sound);
        Bench.Advance(Chip.StartUpNs());
    }

    // Reads the line through the status port, which costs an access and so moves the clock. Tests
    // that need an exact moment ask Chip.DataRequest instead.
    bool DataRequest() { return GetPortBit(Bench, StatusPort, PinDataRequest); }

    // A player that honours DREQ before every burst of 32, as the program's does.
    void Stream(const std::vector<uint8_t>& Bytes)
    {
        // The last burst may be short: 70 bytes go out as 32, 32 and 6. DREQ is looked at once a
        // burst, not once a byte.
        for (size_t At = 0; At < Bytes.size(); At += 32) {
            while (!DataRequest())
                Bench.Advance(10'000);
            for (size_t I = At; I < std::min(Bytes.size(), At + 32); ++I)
                Vs1001StreamByte(Session, Bytes[I]);
        }
    }
    // Lets the chip play what its FIFO holds.
    void PlayOut()
    {
        // An empty FIFO does not mean silence, as the last frames are decoded but still sounding;
        // the extra second lets them finish.
        while (Chip.FifoFill() > 0)
            Bench.Advance(10 * Ms);
        Bench.Advance(1000 * Ms);
    }
    // KORVANE_FIXTURES has to be a string literal or similar path given by the build.
    static std::string Fixture(const std::string& Name) { return std::string(KORVANE_FIXTURES) + "/" + Name; }

    TBench Bench;
    // Built from Bench and its clock, so it must stay declared after Bench.
    TSession Session{Bench, Bench.Clock()};
    TVs1001 Chip;
    TPcmRecorder Sound;
};

TEST_F(Vs1001, RegistersReadBackWhatWasWrittenInEitherWordForm)
{
    // Inside the tests plain Vs1001 names the fixture class, so the register names need the
    // leading :: to reach the namespace.
    struct TCase {
        uint8_t Register;
        uint16_t Value;
        TWordForm Form;
    };
    for (const TCase& Case :
        {TCase{::Vs1001::ClockF, 0x9800, TWordForm::OneWord}, TCase{::Vs1001::ClockF, 0x3000, TWordForm::TwoBytes},
            TCase{::Vs1001::Volume, 0x1234, TWordForm::TwoBytes}, TCase{::Vs1001::Volume, 0xFFFF, TWordForm::OneWord},
            TCase{::Vs1001::Status, 0x8001, TWordForm::OneWord}, TCase{::Vs1001::Mode, 0x0811, TWordForm::TwoBytes}}) {
        Vs1001WriteRegister(Session, Case.Register, Case.Value, Case.Form);
        // Checked twice, inside the chip and over the wire, so that a write and a read that are
        // wrong in the same way cannot cancel out.
        EXPECT_EQ(Chip.Register(Case.Register), Case.Value) << int(Case.Register);
        EXPECT_EQ(Vs1001ReadRegister(Session, Case.Register), Case.Value) << int(Case.Register);
    }
    EXPECT_EQ(Vs1001ReadRegister(Session, 0x0E), 0);
    // SO is left open outside a frame.
    EXPECT_TRUE(GetPortBit(Bench, StatusPort, PinDataIn));
}

TEST_F(Vs1001, ResetLineClearsRegistersAndHoldsDataRequestLow)
{
    Vs1001WriteRegister(Session, ::Vs1001::Volume, 0x2020, TWordForm::OneWord);
    ClearPortBit(Bench, DataPort, PinReset);
    EXPECT_FALSE(DataRequest());
    // Far longer than a start-up of about one millisecond, so a DREQ that is still low is held by
    // the reset line and not by the start-up.
    Bench.Advance(10 * Ms);
    EXPECT_FALSE(DataRequest());
    SetPortBit(Bench, DataPort, PinReset);
    // Read straight after the release, without waiting for DREQ: the chip answers register reads
    // while it starts up.
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::Volume), 0);
}

// After a reset DREQ stays low for 16600 crystal cycles while the chip starts
// up, and the chip tells the bench when it will rise.
TEST_F(Vs1001, DataRequestStaysLowWhileTheChipStartsUpAfterEitherReset)
{
    struct TCase {
        const char* Reset;
        uint32_t CrystalHz;
        // 16600 cycles over the crystal, cut to whole nanoseconds: 16600 / 24.576 MHz is 675455
        // ns, and half the crystal takes twice as long.
        uint64_t StartUpNs;
    };
    // The order matters: index 0 is the hardware reset, index 1 the software one. The loop picks
    // by the first letter of the case's name, 's' giving 1.
    const std::function<void()> Resets[] = {[this] {
                                                ClearPortBit(Bench, DataPort, PinReset);
                                                SetPortBit(Bench, DataPort, PinReset);
                                            },
        [this] { Vs1001WriteRegister(Session, ::Vs1001::Mode, ::Vs1001::ModeReset, TWordForm::TwoBytes); }};
    for (const TCase& Case : {TCase{"hardware", 24'576'000, 675'455}, TCase{"hardware", 12'288'000, 1'350'911},
             TCase{"software", 24'576'000, 675'455}, TCase{"software", 12'288'000, 1'350'911}}) {
        SCOPED_TRACE(std::string(Case.Reset) + " reset, crystal " + std::to_string(Case.CrystalHz));
        Chip.SetCrystalHz(Case.CrystalHz);
        Bench.Advance(10 * Ms);
        ASSERT_TRUE(DataRequest());
        const uint64_t Before = Bench.NowNs();
        Resets[Case.Reset[0] == 's']();
        EXPECT_FALSE(DataRequest());
        const uint64_t Rises = Chip.NextInputChangeNs(Bench.NowNs());
        // Rises less the start-up time is the moment the chip counts from. It must lie after the
        // clock was read and no later than now, which pins it to the reset without knowing how
        // many accesses that took.
        EXPECT_GT(Rises - Case.StartUpNs, Before) << "counted from the reset";
        EXPECT_LE(Rises - Case.StartUpNs, Bench.NowNs());
        // Stops one nanosecond short of the foretold rise. The chip is asked directly from here
        // on, because a port read would move the clock past the edge.
        Bench.Advance(Rises - Bench.NowNs() - 1);
        EXPECT_FALSE(Chip.DataRequest(Bench.NowNs()));
        Bench.Advance(1);
        EXPECT_TRUE(Chip.DataRequest(Bench.NowNs()));
    }
}

// The player's software reset after a file: DREQ stays low while the chip
// starts up again, and the 2048 zeros go out through it, as they always have.
TEST_F(Vs1001, TheZerosAfterThePlayersSoftwareResetMeetALowDataRequest)
{
    TFileStreamSource Source(Fixture("tone-8000-mono-8k.mp3"));
    TUnattendedPlayerHost Host(Session);
    // Must be on before the player starts, since the wire bytes and the DREQ edge are both taken
    // from the trace afterwards.
    Bench.SetRecording(true);
    PlayStream(Session, Source, Host);
    const TTrace& Trace = Bench.Trace();
    const std::vector<TWireByte> Bytes = DecodeWire(Trace, 0, Bench.NowNs(), Trace.Size());
    // Searches from the back: the last register frame of the run is the player's MODE write with
    // the reset.
    const auto LastFrameByte = std::find_if(
        Bytes.rbegin(), Bytes.rend(), [](const TWireByte& Byte) { return Byte.Kind == TWireByte::TKind::Frame; });
    ASSERT_NE(LastFrameByte, Bytes.rend());
    const uint64_t Reset = LastFrameByte->EndNs; // the MODE write takes effect
    uint64_t Rose = 0;
    // Looks for the first change after the reset that takes DREQ from low to high. Rose doubles as
    // the stop flag, so 0 afterwards means that no rise was found.
    for (size_t I = Trace.FirstAtOrAfter(Reset); I < Trace.Size() && !Rose; ++I)
        if (!Line::Level(Trace.LinesBefore(I), Line::DREQ) && Line::Level(Trace.At(I).Lines, Line::DREQ))
            Rose = Trace.At(I).TimeNs;
    ASSERT_NE(Rose, 0u) << "DREQ rose again";
    EXPECT_GE(Rose - Reset, Chip.StartUpNs());
    // The trace notes an input change at an access, so the rise may show up a little late; 30
    // access times are allowed for that.
    EXPECT_LT(Rose - Reset, Chip.StartUpNs() + 30 * Bench.AccessTimeNs()) << "seen at the next status read";
    size_t ZerosWhileLow = 0, ZerosAfter = 0;
    // Sorts the stream bytes after the reset by whether they ended before DREQ rose. Together they
    // must be all 2048 zeros, and at least one must have met the low line.
    for (const TWireByte& Byte : Bytes)
        if (Byte.Kind == TWireByte::TKind::Stream && Byte.EndNs > Reset)
            ++(Byte.EndNs < Rose ? ZerosWhileLow : ZerosAfter);
    EXPECT_GT(ZerosWhileLow, 0u);
    EXPECT_EQ(ZerosWhileLow + ZerosAfter, 2048u);
}

// The chip counts time by the crystal CLOCKF tells it of; the DAC runs from
// the real one. The 1 kHz sine test shows the ratio.
TEST_F(Vs1001, TheSineTestsPitchFollowsTheCrystalOverTheOneClockFTells)
{
    struct TCase {
        uint32_t CrystalHz;
        uint16_t ClockF;
        double Hz;
    };
    // The expected pitch is 1000 Hz times the real crystal over the one told: 24.576 / 12.288
    // gives 2000. Values out of range are held at the nearer end, so 24.576 / 12 gives 2048 and
    // 12.288 / 26 gives about 472.6.
    for (const TCase& Case :
        {TCase{24'576'000, 0x0000, 1000}, TCase{24'576'000, 0x3000, 1000}, TCase{12'288'000, 0x9800, 1000},
            TCase{24'576'000, 0x9800, 2000}, TCase{12'288'000, 0x0000, 500}, TCase{12'288'000, 0x3000, 500},
            // Beyond the 12 to 26 MHz the chip runs from, the nearer end.
            TCase{24'576'000, 0x0001, 2048}, TCase{12'288'000, 0x7FFF, 472.6153846}}) {
        SCOPED_TRACE(std::to_string(Case.CrystalHz) + " Hz, CLOCKF " + std::to_string(Case.ClockF));
        Chip.SetCrystalHz(Case.CrystalHz);
        Vs1001WriteRegister(Session, ::Vs1001::ClockF, Case.ClockF, TWordForm::OneWord);
        // The sine test's opening sequence; the fourth byte, 0x3E or 62, is the code for 1000 Hz
        // at 16000 samples a second.
        for (uint8_t Byte : {0x53, 0xEF, 0x6E, 0x3E, 0x00, 0x00, 0x00, 0x00})
            Vs1001StreamByte(Session, Byte);
        EXPECT_NEAR(Chip.SineFrequency(), Case.Hz, 1e-6);
        Sound.Samples.clear();
        Bench.Advance(100 * Ms);
        // The sample rate stretches with the pitch: 2000 Hz comes with 32000 samples a second. The
        // cast drops the fraction, so 472.6 Hz gives 7561.
        EXPECT_EQ(Sound.SampleRate, static_cast<unsigned>(16000 * Case.Hz / 1000));
        // Samples are interleaved left and right, so half their number is the frame count: at 2000
        // Hz, 3200 frames in 100 ms.
        EXPECT_NEAR(Sound.Samples.size() / 2.0, 1.6 * Case.Hz, 2) << "100 ms at that rate";
        // The exit sequence; without it the sine would run on into the next case.
        for (uint8_t Byte : {0x45, 0x78, 0x69, 0x74, 0x00, 0x00, 0x00, 0x00})
            Vs1001StreamByte(Session, Byte);
        Bench.Advance(Chip.StartUpNs());
    }
}

TEST_F(Vs1001, FifoHolds2048BytesAndDataRequestFallsWithFewerThan32Free)
{
    const auto Mp3 = ReadWholeFile(Fixture("tone-8000-mono-8k.mp3"));
    Bench.SetAccessTimeNs(0); // filled in no time: nothing gets decoded meanwhile
    size_t Sent = 0;
    while (DataRequest())
        Vs1001StreamByte(Session, Mp3[Sent++]);
    // DREQ is still high with 32 bytes free, so the loop sends one more and stops at 31.
    EXPECT_EQ(TVs1001::FifoSize - Chip.FifoFill(), 31u);
    // The first frame goes to the decoder at once; its sound then lasts 72 ms.
    EXPECT_GT(Sent, TVs1001::FifoSize - 32);
    // One millisecond before the frame's sound ends nothing may have moved. Two milliseconds later
    // the next frame has been taken; at 8 kbit/s its 72 ms are 72 bytes, which leaves 31 + 72 =
    // 103 free.
    Bench.Advance(71 * Ms);
    EXPECT_FALSE(DataRequest());
    Bench.Advance(2 * Ms);
    EXPECT_TRUE(DataRequest());
}

struct TEndToEnd {
    const char* File;
    // The AUDATA word expected over the wire once the whole file has been sent.
    uint16_t AuData;
};

// googletest finds this by argument type and prints the file name for a failing case instead of
// the raw bytes.
void PrintTo(const TEndToEnd& Case, std::ostream* Out)
{
    *Out << Case.File;
}

class Vs1001Decoding : public Vs1001, public ::testing::WithParamInterface<TEndToEnd> { };

TEST_P(Vs1001Decoding, PlaysExactlyWhatLibmpg123DecodesAtTheStreamsOwnRate)
{
    const std::string Path = Fixture(GetParam().File);
    const auto Mp3 = ReadWholeFile(Path);
    const TReferenceDecoding Reference = DecodeMp3File(Path);
    // The reference holds two samples a frame, hence the division by 2 before the rate.
    const double Seconds = double(Reference.Stereo.size()) / 2 / Reference.SampleRate;

    // A fast port, so that only DREQ holds the player back: the last byte goes
    // in when all but the FIFO's worth and a frame or two has played.
    Bench.SetAccessTimeNs(100);
    Stream(Mp3);
    // The playing time of a full FIFO at the file's average byte rate, plus two frames of 1152
    // samples. At 128 kbit/s that is 2048 / 16000 = 0.128 s plus 2304 / 44100 = 0.052 s.
    const double Buffered = TVs1001::FifoSize * Seconds / double(Mp3.size()) + 2 * 1152.0 / Reference.SampleRate;
    EXPECT_GT(Bench.NowNs() / 1e9, Seconds - Buffered);
    EXPECT_LT(Bench.NowNs() / 1e9, Seconds);
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::AuData), GetParam().AuData);
    PlayOut();

    EXPECT_EQ(Sound.SampleRate, Reference.SampleRate);
    ASSERT_EQ(Sound.Samples.size(), Reference.Stereo.size());
    EXPECT_TRUE(Sound.Samples == Reference.Stereo);
    // DECODE_TIME counts whole seconds, so the cast drops the fraction.
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::DecodeTime), static_cast<uint16_t>(Seconds));
}

// The lambda's result becomes part of the test name, where googletest takes no dots or dashes, so
// the file name cannot be used as it is.
INSTANTIATE_TEST_SUITE_P(Fixtures, Vs1001Decoding,
    ::testing::Values(TEndToEnd{"tone-8000-mono-8k.mp3", 0x1208}, TEndToEnd{"tone-22050-mono-64k.mp3", 0x0840},
        TEndToEnd{"tone-44100-stereo-128k.mp3", 0x8280}, TEndToEnd{"tone-48000-stereo-192k.mp3", 0x84C0}),
    [](const auto& Case) { return CaseName(Case.param.File); });

// While the FIFO is full, the chip can say when DREQ may rise: when the next
// frame is decoded and takes its bytes.
TEST_F(Vs1001, ALowDreqRisesNoEarlierThanTheNextChangeTheChipForetells)
{
    const std::vector<uint8_t> File = ReadWholeFile(Fixture("tone-44100-stereo-128k.mp3"));
    // Sent without a look at DREQ, twice what the FIFO holds, so that it is surely full
    // afterwards.
    for (size_t I = 0; I < 4096; ++I)
        Vs1001StreamByte(Session, File[I]);
    ASSERT_FALSE(DataRequest());
    const uint64_t Next = Chip.NextInputChangeNs(Bench.NowNs());
    ASSERT_GT(Next, Bench.NowNs());
    // UINT64_MAX would mean that the chip foretells no change at all.
    ASSERT_LT(Next, UINT64_MAX);
    EXPECT_FALSE(Chip.DataRequest(Next - 1));
    EXPECT_TRUE(Chip.DataRequest(Next));
}

TEST_F(Vs1001, SoftwareResetEmptiesTheFifoAndStartsAgainFromZero)
{
    const std::string Path = Fixture("tone-44100-stereo-128k.mp3");
    const auto Mp3 = ReadWholeFile(Path);
    // At 128 kbit/s, or 16000 bytes a second, 20000 bytes less a full FIFO are more than a second
    // of sound, so DECODE_TIME has left 0 and its clearing can be seen.
    Stream({Mp3.begin(), Mp3.begin() + 20000});
    ASSERT_GT(Chip.FifoFill(), 0u);
    ASSERT_NE(Vs1001ReadRegister(Session, ::Vs1001::DecodeTime), 0);

    Vs1001WriteRegister(Session, ::Vs1001::Mode, ::Vs1001::ModeReset, TWordForm::OneWord);
    EXPECT_EQ(Chip.FifoFill(), 0u);
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::DecodeTime), 0);
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::AuData), 0);
    EXPECT_EQ(Vs1001ReadRegister(Session, ::Vs1001::Mode), 0);

    // The same stream again decodes from its first frame.
    Sound.Samples.clear();
    // Stream waits for DREQ before the first burst, so the start-up after the reset needs no wait
    // of its own.
    Stream(Mp3);
    PlayOut();
    EXPECT_TRUE(Sound.Samples == DecodeMp3File(Path).Stereo);
}

TEST_F(Vs1001, VolumeAttenuatesEachChannelInHalfDecibelSteps)
{
    struct TCase {
        uint16_t Volume;
        double LeftGain;
        double RightGain;
    };
    // The high byte is the left channel, the low byte the right. 0x0C is 12 half steps or 6 dB, a
    // gain of 0.501; 0x28 is 40, or 20 dB, a gain of 0.1; 0xFE stands for silence.
    for (const TCase& Case : {TCase{0x0000, 1.0, 1.0}, TCase{0x0C00, 0.501, 1.0}, TCase{0x0028, 1.0, 0.1},
             TCase{0x1414, 0.316, 0.316}, TCase{0xFEFE, 0.0, 0.0}}) {
        Vs1001WriteRegister(Session, ::Vs1001::Volume, Case.Volume, TWordForm::OneWord);
        Sound.Samples.clear();
        for (uint8_t Byte : {0x53, 0xEF, 0x6E, 62, 0, 0, 0, 0})
            Vs1001StreamByte(Session, Byte);
        Bench.Advance(10 * Ms);
        int Left = 0;
        int Right = 0;
        // Finds the peak of each channel over ten periods of the 1 kHz tone, which is compared
        // with the full amplitude times the gain.
        for (size_t I = 0; I < Sound.Samples.size(); I += 2) {
            Left = std::max(Left, std::abs(int(Sound.Samples[I])));
            Right = std::max(Right, std::abs(int(Sound.Samples[I + 1])));
        }
        EXPECT_NEAR(Left, Case.LeftGain * TVs1001::SineAmplitude, 10) << Case.Volume;
        EXPECT_NEAR(Right, Case.RightGain * TVs1001::SineAmplitude, 10) << Case.Volume;
        for (uint8_t Byte : {0x45, 0x78, 0x69, 0x74, 0, 0, 0, 0})
            Vs1001StreamByte(Session, Byte);
    }
}

struct TSine {
    // In the listed cases the pitch is a whole number of 32nds of the rate: 62 gives 2/32 of
    // 16000, 119 gives 8/32 of 8000. Codes nine apart, such as 48 and 57, share a rate and differ
    // by one 32nd.
    uint8_t Code;
    unsigned Rate;
    double Hz;
};

void PrintTo(const TSine& Case, std::ostream* Out)
{
    *Out << "code " << int(Case.Code) << ", " << Case.Hz << " Hz at " << Case.Rate << " Hz";
}

class Vs1001Sine : public Vs1001, public ::testing::WithParamInterface<TSine> { };

TEST_P(Vs1001Sine, SineTestPlaysItsFrequencyUntilTheExitSequence)
{
    // The casts are needed because a braced list in a range-for must have one element type, and
    // the code is a uint8_t among int literals.
    for (uint8_t Byte :
        {uint8_t(0x53), uint8_t(0xEF), uint8_t(0x6E), GetParam().Code, uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)})
        Vs1001StreamByte(Session, Byte);
    // The sequence is taken as a command, so nothing of it stays behind as stream data.
    EXPECT_EQ(Chip.FifoFill(), 0u);
    EXPECT_DOUBLE_EQ(Chip.SineFrequency(), GetParam().Hz);
    Sound.Samples.clear();
    Bench.Advance(100 * Ms);

    EXPECT_EQ(Sound.SampleRate, GetParam().Rate);
    const size_t Frames = Sound.Samples.size() / 2;
    EXPECT_NEAR(double(Frames), GetParam().Rate / 10.0, 2.0);
    // Count rising zero crossings of the left channel over the 100 ms.
    unsigned Crossings = 0;
    // Starts at the second frame and steps by two, comparing each left sample with the one before
    // it.
    for (size_t I = 2; I < Sound.Samples.size(); I += 2)
        Crossings += Sound.Samples[I - 2] < 0 && Sound.Samples[I] >= 0;
    // 100 ms hold a tenth of the cycles in a second; one more or less depends on the phase at
    // which the window starts.
    EXPECT_NEAR(Crossings, GetParam().Hz / 10, 1.0);

    for (uint8_t Byte : {0x45, 0x78, 0x69, 0x74, 0, 0, 0, 0})
        Vs1001StreamByte(Session, Byte);
    EXPECT_EQ(Chip.SineFrequency(), 0.0);
    // Kept as a count, so that a further 100 ms without a new sample shows the tone has stopped.
    const size_t Played = Sound.Samples.size();
    Bench.Advance(100 * Ms);
    EXPECT_EQ(Sound.Samples.size(), Played);
    EXPECT_EQ(Chip.FifoFill(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, Vs1001Sine,
    ::testing::Values(TSine{62, 16000, 1000.0}, TSine{48, 44100, 1378.125}, TSine{56, 8000, 250.0},
        TSine{119, 8000, 2000.0}, TSine{57, 44100, 2756.25}),
    [](const auto& Case) {
        return CaseName("code_" + std::to_string(Case.param.Code) + "_" + std::to_string(int(Case.param.Hz)) + "_Hz");
    });

TEST_F(Vs1001, ACodeOutsideTheSineRangeIsStreamData)
{
    // 47 is one below 48, the lowest code used above, so the chip treats the eight bytes as music
    // data, in which it finds no frame to play.
    for (uint8_t Byte : {0x53, 0xEF, 0x6E, 47, 0, 0, 0, 0})
        Vs1001StreamByte(Session, Byte);
    EXPECT_EQ(Chip.SineFrequency(), 0.0);
    Bench.Advance(100 * Ms);
    EXPECT_TRUE(Sound.Samples.empty());
}

} // namespace
