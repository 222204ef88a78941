// The "VS1053" page on the bench: the bench hangs the chip it drives; init,
// volume, a playback under DREQ with its progress and stream; a plugin
// loaded and a damaged one refused; the MIDI fix; a recording; the page held
// while it plays.
#include "FileDialogAnswer.h"
#include "WindowOnBench.h"

#include "decoder/page/Vs10xxPage.h"
#include "support/Mp3Reference.h"
#include "widgets/DialogAnswers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    TFileDialogAnswer Answer(QString(KORVANE_FIXTURES "/tone-22050-mono-q0.ogg"));
    Page->btnPlay->click();
    EXPECT_TRUE(HeldWhilePlaying);
    EXPECT_FALSE(Page->Busy());
    EXPECT_EQ(Page->barProgress->value(), 1000);
    EXPECT_EQ(Page->labStream->text().toStdString(), "Ogg Vorbis 24Kbits/s 22050 Hz Mono");
    EXPECT_EQ(Sound.Samples, DecodeOggFile(KORVANE_FIXTURES "/tone-22050-mono-q0.ogg").Stereo);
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

TEST_F(Vs10xxPage, TheMidiFixAndARecording)
{
    Sim.Vs1053.StrapMidi(true);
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

} // namespace
