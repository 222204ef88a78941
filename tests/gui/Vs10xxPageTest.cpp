// The "VS1053" page on the bench: the bench hangs the chip it drives; init,
// volume, a playback under DREQ with its progress and stream; a plugin
// loaded and a damaged one refused; the MIDI fix; a recording; the page held
// while it plays.
#include "FileDialogAnswer.h"
#include "WindowOnBench.h"

#include "decoder/page/Vs10xxPage.h"
#include "support/Mp3Reference.h"
#include "widgets/DialogAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

class Vs10xxPage : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Page = Window->Vs10xxPage;
        ui->PageControl1->setCurrentWidget(Page);
        Sim.AttachSoundSink(&Sound);
    }
    void TearDown() override
    {
        Sim.DetachSoundSink(&Sound);
        TWindowOnBench::TearDown();
    }
    QString Saved(const char* Name, const QByteArray& Bytes) const
    {
        const QString Path = Scratch.filePath(QLatin1String(Name));
        QFile File(Path);
        File.open(QIODevice::WriteOnly);
        File.write(Bytes);
        return Path;
    }

    TVs10xxPage* Page = nullptr;
    TPcmRecorder Sound;
    QTemporaryDir Scratch;
};

TEST_F(Vs10xxPage, TheBenchHangsTheChipThePageDrives)
{
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Vs1053);
    Page->cmbChip->setCurrentText("VS1003");
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Vs1003);
    Page->btnInit->click();
    EXPECT_EQ(Sim.Vs1003.Register(Vs10xx::ClockF), 0x9800);
    EXPECT_EQ(Page->labResult->text(), "Initialised the VS1003 (version 3).");
    EXPECT_FALSE(Page->btnRecord->isEnabled());
    Page->sldVolume->setValue(40);
    EXPECT_EQ(Sim.Vs1003.Register(Vs10xx::Volume), 0x2828);
    EXPECT_EQ(Page->labVolume->text(), "-20.0 dB");
}

TEST_F(Vs10xxPage, APlaybackShowsItsProgressAndStreamAndHoldsThePage)
{
    Page->btnInit->click();
    Page->sldVolume->setValue(0);
    bool HeldWhilePlaying = false;
    QTimer::singleShot(0, Page, [&] {
        QTabBar* Bar = ui->PageControl1->tabBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(0).center());
        HeldWhilePlaying = ui->PageControl1->currentWidget() == Page && Page->Busy();
    });
    // What the page shows while it plays (two chunks), looked at between its bursts.
    int MostProgress = 0;
    QString StreamShown;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, Page, [&] {
        if (!Page->Busy())
            return;
        MostProgress = std::max(MostProgress, Page->barProgress->value());
        if (Page->labStream->text() != "---")
            StreamShown = Page->labStream->text();
    });
    Watch.start(0);
    TFileDialogAnswer Answer(QString(KORVANE_FIXTURES "/tone-44100-stereo-q0.ogg"));
    Page->btnPlay->click();
    EXPECT_TRUE(HeldWhilePlaying);
    EXPECT_FALSE(Page->Busy());
    EXPECT_GT(MostProgress, 0);
    EXPECT_EQ(StreamShown.toStdString(), "Ogg Vorbis 64Kbits/s 44100 Hz Stereo");
    EXPECT_EQ(Sound.Samples, DecodeOggFile(KORVANE_FIXTURES "/tone-44100-stereo-q0.ogg").Stereo);
    // Once it ended the player is at rest and the result says what went.
    EXPECT_EQ(Page->barProgress->value(), 0);
    EXPECT_EQ(Page->labTime->text(), "0:00");
    EXPECT_EQ(Page->labStream->text(), "---");
    const qint64 Size = QFile(KORVANE_FIXTURES "/tone-44100-stereo-q0.ogg").size();
    EXPECT_EQ(Page->labResult->text(),
        QStringLiteral("Played %1 bytes of " KORVANE_FIXTURES "/tone-44100-stereo-q0.ogg.").arg(Size));
}

TEST_F(Vs10xxPage, APluginLoadsAndADamagedOneIsRefusedWithNothingSent)
{
    Page->btnInit->click();
    {
        TFileDialogAnswer Answer(Saved("patch.plg", "{ 7, 1, 0x8050, 6, 0x8002, 0x1234, 10, 1, 0x50 }"));
        Page->btnLoadPlugin->click();
    }
    EXPECT_EQ(Sim.Vs1053.Wram(0x8050), 0x12341234u);
    EXPECT_TRUE(Page->labResult->text().endsWith("patch.plg: 3 records, 4 register writes."));
    const size_t Written = Sim.Vs1053.WramWordsWritten();
    TDialogAnswers Answers;
    TFileDialogAnswer Answer(Saved("bad.plg", "{ 7, 1, 0x8050, 6, 9, 1 }"));
    Page->btnLoadPlugin->click();
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_TRUE(Answers.Boxes.front().Text.contains("record 2 (word 4) needs 9 words after its count"))
        << Answers.Boxes.front().Text.toStdString();
    EXPECT_EQ(Sim.Vs1053.WramWordsWritten(), Written);
}

// Stop ends a load between two writes, as it ends a playback between bursts;
// the page is held meanwhile and says what went out.
TEST_F(Vs10xxPage, StopEndsAPluginLoadBetweenWrites)
{
    Page->btnInit->click();
    const size_t Before = Sim.Vs1053.WramWordsWritten();
    bool HeldWhileLoading = false;
    QTimer::singleShot(0, Page, [&] {
        HeldWhileLoading = Page->Busy();
        Page->btnStop->click();
    });
    // WRAMADDR, 30,000 repeated WRAM writes, AIADDR.
    TFileDialogAnswer Answer(
        Saved("big.bin", QByteArray("\x00\x07\x00\x01\x80\x00\x00\x06\xF5\x30\x12\x34\x00\x0A\x00\x01\x00\x50", 18)));
    Page->btnLoadPlugin->click();
    EXPECT_TRUE(HeldWhileLoading);
    EXPECT_FALSE(Page->Busy());
    EXPECT_EQ(Page->labResult->text().toStdString(),
        "Stopped after 256 of 30002 register writes (1 of 3 records whole); the chip holds part of the plugin: Init "
        "Decoder before using it.");
    EXPECT_EQ(Sim.Vs1053.WramWordsWritten() - Before, 255u);
    EXPECT_EQ(Sim.Vs1053.Register(Vs10xx::AiAddr), 0u);
    EXPECT_EQ(Page->barProgress->value(), 0);
}

TEST_F(Vs10xxPage, TheMidiFixAndARecording)
{
    Sim.Vs1053.SetStraps({.Gpio0High = false, .Gpio1High = true});
    Page->btnInit->click();
    EXPECT_TRUE(Sim.Vs1053.MidiMode());
    Page->btnMidiFix->click();
    EXPECT_FALSE(Sim.Vs1053.MidiMode());
    Page->spnSeconds->setValue(1);
    const QString Path = Scratch.filePath("memo.wav");
    TFileDialogAnswer Answer(Path);
    Page->btnRecord->click();
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.size(), 60 + 16 * 256);
    EXPECT_EQ(Page->labResult->text(), "Recorded 1.01 s into " + Path + ".");
}

// What the page did is said in its box: a stop with how much went, the sine
// test, a refused stream by its format and the chip; recording shows its
// progress in a place of its own, never in the player's.
TEST_F(Vs10xxPage, EachActionSaysWhatItDid)
{
    Page->btnInit->click();
    Page->btnSineOn->click();
    EXPECT_EQ(Page->labResult->text(), "Sine test on: a 1 kHz tone until \"Sine Off\".");
    Page->btnSineOff->click();
    EXPECT_EQ(Page->labResult->text(), "Sine test off.");

    const QString Song = QStringLiteral(KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3");
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, Page, [&] {
        if (Page->Busy() && Page->barProgress->value() > 0)
            Page->btnStop->click();
    });
    Watch.start(0);
    {
        TFileDialogAnswer Answer(Song);
        Page->btnPlay->click();
    }
    Watch.stop();
    const QRegularExpressionMatch Stopped = QRegularExpression(
        QStringLiteral("^Stopped after (\\d+) bytes of (.*); the stream was cancelled on the chip\\.$"))
                                                .match(Page->labResult->text());
    ASSERT_TRUE(Stopped.hasMatch()) << Page->labResult->text().toStdString();
    EXPECT_EQ(Stopped.captured(2), Song);
    EXPECT_GT(Stopped.captured(1).toLongLong(), 0);
    EXPECT_LT(Stopped.captured(1).toLongLong(), QFile(Song).size());
    EXPECT_EQ(Page->barProgress->value(), 0);
    EXPECT_EQ(Page->labStream->text(), "---");

    Page->cmbChip->setCurrentText("VS1003");
    Page->btnInit->click();
    TDialogAnswers Answers;
    const size_t Heard = Sound.Samples.size();
    {
        TFileDialogAnswer Answer(QString(KORVANE_FIXTURES "/tone-22050-mono-q0.ogg"));
        Page->btnPlay->click();
    }
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_TRUE(Answers.Boxes.front().Text.endsWith(
        "It is an Ogg Vorbis stream, which the VS1003 does not decode; nothing was sent."))
        << Answers.Boxes.front().Text.toStdString();
    EXPECT_EQ(Sound.Samples.size(), Heard) << "the refused stream was heard";

    Page->cmbChip->setCurrentText("VS1053b");
    Page->btnInit->click();
    Page->spnSeconds->setValue(1);
    int RecordedShown = 0;
    QString RecordingSaid;
    QObject::connect(&Watch, &QTimer::timeout, Page, [&] {
        if (!Page->Busy())
            return;
        RecordedShown = std::max(RecordedShown, Page->barRecord->value());
        if (!Page->labRecorded->text().isEmpty())
            RecordingSaid = Page->labRecorded->text();
        EXPECT_EQ(Page->barProgress->value(), 0) << "the player's bar moved for a recording";
    });
    Watch.start(0);
    TFileDialogAnswer Answer(Scratch.filePath("memo.wav"));
    Page->btnRecord->click();
    EXPECT_GT(RecordedShown, 0);
    EXPECT_TRUE(RecordingSaid.endsWith(" of 1 s recorded")) << RecordingSaid.toStdString();
    EXPECT_EQ(Page->barRecord->value(), 0);
}

// A FIFO whose writer has not begun: the page waits for its first bytes with
// the window served, and Stop ends the wait with nothing sent.
TEST_F(Vs10xxPage, StopEndsTheWaitForAStreamsStart)
{
    Page->btnInit->click();
    const QString Fifo = Scratch.filePath("silent.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const size_t Heard = Sound.Samples.size();
    bool HeldWhileWaiting = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, Page, [&] {
        HeldWhileWaiting = HeldWhileWaiting || Page->Busy();
        Page->btnStop->click();
    });
    Watch.start(0);
    TDialogAnswers Answers;
    TFileDialogAnswer Answer(Fifo);
    Page->btnPlay->click();
    EXPECT_TRUE(HeldWhileWaiting);
    EXPECT_FALSE(Page->Busy());
    EXPECT_EQ(Page->labResult->text(), "Stopped while waiting for " + Fifo + "; nothing was sent.");
    EXPECT_TRUE(Answers.Boxes.empty());
    EXPECT_EQ(Sim.Vs1053.StreamFormat(), "");
    EXPECT_EQ(Sound.Samples.size(), Heard);
}

// The page's texts fit their controls in the window as it opens, on every
// screen (the window keeps its size): the longest stream line too.
TEST_F(Vs10xxPage, ItsTextsAreNotCut)
{
    Window->show();
    QApplication::processEvents();
    for (QPushButton* Button : Page->findChildren<QPushButton*>())
        EXPECT_GE(Button->width(), Button->sizeHint().width()) << Button->text().toStdString();
    const QString Longest = QStringLiteral("Ogg Vorbis 500Kbits/s 48000 Hz Stereo");
    EXPECT_LE(Page->labStream->fontMetrics().horizontalAdvance(Longest), Page->labStream->contentsRect().width());
    EXPECT_LE(Page->labTime->fontMetrics().horizontalAdvance(QStringLiteral("59:59")), Page->labTime->width());
}

} // namespace
