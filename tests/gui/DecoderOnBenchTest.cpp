#include "FileDialogAnswer.h"
#include "Main.h"
#include "SafetyLimit.h"
#include "StopOnSignal.h"
#include "WindowOnBench.h"
#include "ui_Main.h"

#include "sound/WavFileSink.h"
#include "widgets/RadioGroup.h"

#include "capture/VcdWriter.h"
#include "decoder/DecoderTransactions.h"
#include "sim/Lines.h"
#include "support/CaseName.h"
#include "support/CaughtStopSignals.h"
#include "support/ModelTap.h"
#include "support/Mp3Reference.h"

#include <QMetaObject>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// Records the sound and, once a given amount has played, asks the window to
// do something. The request is queued: it runs when the player next
// processes messages, between two bursts, never inside a transfer.
class TSoundWatch final : public TPcmSink {
public:
    void Play(const int16_t* Stereo, size_t Frames, unsigned Rate) override
    {
        Recorder.Play(Stereo, Frames, Rate);
        if (Action && Recorder.Samples.size() >= AfterSamples) {
            QMetaObject::invokeMethod(qApp, std::exchange(Action, {}), Qt::QueuedConnection);
            ActionsAt.push_back(Recorder.Samples.size());
        }
    }
    TPcmRecorder Recorder;
    size_t AfterSamples = 0;
    std::function<void()> Action;
    std::vector<size_t> ActionsAt;
};

class DecoderOnBench : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->DecoderPage);
        ASSERT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Decoder);
        Sim.Decoder.AttachSink(&Sound);
        DecoderUi->btnInitVS1010->click();
    }
    void TearDown() override
    {
        Sim.Decoder.DetachSink(&Sound);
        TWindowOnBench::TearDown();
    }
    void Play(const std::string& Name)
    {
        TFileDialogAnswer Answer(QString::fromStdString(Fixture(Name)));
        DecoderUi->btnSendMP3->click();
    }
    static std::string Fixture(const std::string& Name) { return std::string(KORVANE_FIXTURES) + "/" + Name; }

    TSoundWatch Sound;
};

TEST_F(DecoderOnBench, InitSetsTheClockForEachCrystal)
{
    for (const auto& [Crystal, ClockF] : {std::pair{0, Vs1001::ClockF12288kHz}, std::pair{1, Vs1001::ClockF24576kHz}}) {
        SetItemIndex(DecoderUi->radCrystal, Crystal);
        DecoderUi->btnInitVS1010->click();
        EXPECT_EQ(Sim.Decoder.Register(Vs1001::ClockF), ClockF);
        EXPECT_EQ(Sim.Decoder.Register(Vs1001::Volume), 0);
    }
}

TEST_F(DecoderOnBench, SineOnSoundsOneKilohertzUntilSineOff)
{
    DecoderUi->btnSineOn->click();
    EXPECT_EQ(Sim.Decoder.SineFrequency(), 1000.0);
    Sim.Bench.Advance(50'000'000);
    EXPECT_EQ(Sound.Recorder.SampleRate, 16000u);
    EXPECT_NEAR(double(Sound.Recorder.Samples.size()) / 2, 800.0, 2.0);
    DecoderUi->btnSineOff->click();
    EXPECT_EQ(Sim.Decoder.SineFrequency(), 0.0);
}

struct TPlayed {
    const char* File;
    const char* Time;
    const char* Info;
};

void PrintTo(const TPlayed& Case, std::ostream* Out)
{
    *Out << Case.File;
}

class DecoderPlaying : public DecoderOnBench, public ::testing::WithParamInterface<TPlayed> { };

// The player ends with a software reset right after its last burst, so what
// the FIFO still held then is never heard; all before it is exact.
TEST_P(DecoderPlaying, PlaysTheFileAsLibmpg123DecodesItAndReadTimeShowsTheStream)
{
    DecoderUi->chkReadTime->click();
    const std::string Path = Fixture(GetParam().File);
    const TReferenceDecoding Reference = DecodeMp3File(Path);
    const double BytesPerSample = double(ReadWholeFile(Path).size()) / (Reference.Stereo.size() / 2);
    // The player's last register write (the reset) comes right after its last
    // reading and before the labels are cleared: note them at each frame start.
    std::pair<QString, QString> Seen;
    TModelTap Tap(Sim.Decoder, [&](uint64_t, uint8_t Before, uint8_t After) {
        if (Line::Level(Before, Line::CE) && !Line::Level(After, Line::CE))
            Seen = {DecoderUi->Label12->text(), DecoderUi->Label13->text()};
    });
    Sim.Bench.Plug(&Tap);

    Play(GetParam().File);

    const auto& Played = Sound.Recorder.Samples;
    ASSERT_LE(Played.size(), Reference.Stereo.size());
    EXPECT_TRUE(std::equal(Played.begin(), Played.end(), Reference.Stereo.begin()));
    const double Unheard = (TVs1001::FifoSize / BytesPerSample + 2 * 1152) * 2;
    EXPECT_GT(double(Played.size()), Reference.Stereo.size() - Unheard);
    EXPECT_EQ(Seen.first, GetParam().Time);
    EXPECT_EQ(Seen.second, GetParam().Info);
    EXPECT_EQ(DecoderUi->Label12->text(), "0:00");
    EXPECT_EQ(Sim.Decoder.FifoFill(), 0u) << "the 2048 zeros hold no frame";
}

// A stop signal during a playback (the program's SIGTERM or Ctrl+C) stops it
// as "Stop" does and ends the event loop; the trace and sound files written
// meanwhile are complete.
TEST_F(DecoderOnBench, AStopSignalDuringPlaybackStopsItAndEndsTheEventLoop)
{
    QTemporaryDir Folder;
    TVcdFile Trace(Folder.filePath("run.vcd").toStdString());
    TWavFileSink SoundFile(Folder.filePath("run.wav").toStdString());
    Sim.Bench.AttachTraceSink(&Trace);
    Sim.Decoder.AttachSink(&SoundFile);
    const TCaughtStopSignals Caught;
    TStopOnSignal StopOnSignal(0);
    uint64_t SignalledAtNs = 0;
    Sound.AfterSamples = 44100; // half a second played
    Sound.Action = [&] {
        SignalledAtNs = Sim.Bench.NowNs();
        std::raise(SIGTERM);
    };
    TFileDialogAnswer Answer(QString::fromStdString(Fixture("tone-44100-stereo-128k.mp3")));
    QTimer Start;
    Start.setSingleShot(true);
    QObject::connect(&Start, &QTimer::timeout, DecoderUi->btnSendMP3, &QPushButton::click);
    Start.start(0);
    const TSafetyLimit Limit(std::chrono::seconds(20), "the stop signal did not end the event loop");
    QCoreApplication::exec();
    Sim.Decoder.DetachSink(&SoundFile);
    Sim.Bench.AttachTraceSink(nullptr);

    ASSERT_NE(SignalledAtNs, 0u);
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    EXPECT_EQ(ui->StatusBar1->currentMessage(), "Stop") << "the playback ended as Stop ends it";
    EXPECT_LT(Sim.Bench.NowNs() - SignalledAtNs, 1'000'000'000u) << "within a second of bench time";
    EXPECT_EQ(Sim.Decoder.Register(Vs1001::DecodeTime), 0) << "the software reset went out";
    EXPECT_NO_THROW(Trace.Finish());
    EXPECT_NO_THROW(SoundFile.Finish());
    QFile Wav(Folder.filePath("run.wav"));
    ASSERT_TRUE(Wav.open(QIODevice::ReadOnly));
    const QByteArray Header = Wav.read(44);
    EXPECT_EQ(qFromLittleEndian<quint32>(Header.constData() + 40), quint32(Wav.size() - 44));
    EXPECT_GT(Wav.size(), 44) << "the sound until the stop is in it";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderPlaying,
    ::testing::Values(TPlayed{"tone-44100-stereo-128k.mp3", "0:03", "128Kbits/s 44100 Hz Stereo "},
        TPlayed{"tone-48000-stereo-192k.mp3", "0:03", "192Kbits/s 48000 Hz Stereo "}),
    [](const auto& Case) { return CaseName(Case.param.File); });

TEST_F(DecoderOnBench, VolumeAndStopTakeEffectDuringPlayback)
{
    const std::string File = "tone-44100-stereo-128k.mp3";
    const TReferenceDecoding Reference = DecodeMp3File(Fixture(File));
    // After half a second of sound, 20 half-decibel steps off the left channel;
    // after another half second, Stop.
    Sound.AfterSamples = 44100;
    Sound.Action = [&] {
        DecoderUi->ScrVolLeft->setValue(20);
        Sound.AfterSamples = 2 * 44100;
        Sound.Action = [&] { DecoderUi->btnStop->click(); };
    };
    Play(File);

    EXPECT_EQ(Sim.Decoder.Register(Vs1001::Volume), 0x1400);
    const auto& Played = Sound.Recorder.Samples;
    EXPECT_LT(Played.size(), 3 * 44100u) << "Stop ended the playback early";
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    // Before the change both channels are untouched; a little later the left
    // one is 10 dB down and the right one still untouched.
    EXPECT_TRUE(std::equal(Played.begin(), Played.begin() + 44100, Reference.Stereo.begin()));
    ASSERT_EQ(Sound.ActionsAt.size(), 2u);
    const size_t Later = Sound.ActionsAt[0] + 2 * 4 * 1152;
    ASSERT_GT(Sound.ActionsAt[1], Later + 2000);
    for (size_t I = Later; I < Later + 2000; I += 2) {
        EXPECT_NEAR(Played[I], Reference.Stereo[I] * 0.3162, 1.0) << I;
        EXPECT_EQ(Played[I + 1], Reference.Stereo[I + 1]) << I;
    }
}

} // namespace
