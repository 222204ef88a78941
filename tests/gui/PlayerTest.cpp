#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "WindowOnBench.h"
#include "ui_Main.h"

#include "decoder/DecoderTransactions.h"
#include "port/ParallelPortFunctions.h"

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PlayerTexts, DecodeTimes)
{
    const std::pair<uint16_t, const char*> Cases[]
        = {{0, "0:00"}, {59, "0:59"}, {60, "1:00"}, {605, "10:05"}, {65535, "1092:15"}};
    for (const auto& [Seconds, Text] : Cases)
        EXPECT_EQ(DecodeTimeText(Seconds), Text) << Seconds;
}

TEST(PlayerTexts, StreamInformation)
{
    const std::pair<uint16_t, const char*> Cases[] = {
        {0x8280, "128Kbits/s 44100 Hz Stereo "},
        {0x0840, "64Kbits/s 22050 Hz Mono "},
        {0x1280, "128Kbits/s 8000 Hz Mono "},
        {0x1480, "128Kbits/s Unknown Mono "},
        {0x0000, "0Kbits/s Unknown Mono "},
        {0x85C0, "448Kbits/s 48000 Hz Stereo "},
    };
    for (const auto& [Value, Text] : Cases)
        EXPECT_EQ(StreamInfoText(Value), Text) << std::hex << Value;
}

// The player against the bench, the probe acting as the decoder's DREQ.
class Player : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->DecoderPage);
        DecoderUi->btnInitVS1010->click();
        Sim.Bench.Plug(&Probe);
        Probe.Clear();
        // Records how many stream bytes had gone out at each look at DREQ.
        Probe.DataRequestRule = [this](const TBusProbe& P) {
            Looks.push_back(P.StreamBytes.size());
            return Ready ? Ready(Looks.size()) : true;
        };
    }
    QString File(const QString& Name, const QByteArray& Bytes)
    {
        QFile F(Folder.filePath(Name));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        return Folder.filePath(Name);
    }
    void Play(const QString& Path, std::function<void()> AfterAccept = {})
    {
        TFileDialogAnswer Answer(Path, std::move(AfterAccept));
        DecoderUi->btnSendMP3->click();
        EXPECT_EQ(Answer.Title(), "Open MP3 File");
    }
    // 8 kbit/s MPEG-2.5 layer III frames of 72 bytes, as the page refuses a
    // file without MPEG audio; their bodies count in Step so each byte's
    // place shows.
    static QByteArray Frames(int Size, int Step = 7)
    {
        constexpr int FrameBytes = 72;
        QByteArray Bytes(Size, 0);
        for (int I = 0; I < Size; ++I) {
            static constexpr char Header[] = {char(0xFF), char(0xE3), char(0x18), char(0xC0)};
            const int InFrame = I % FrameBytes;
            Bytes[I] = InFrame < 4 ? Header[InFrame] : char(I * Step + 1);
        }
        return Bytes;
    }
    std::vector<uint8_t> Expected(const QByteArray& Sent) const
    {
        std::vector<uint8_t> Bytes(Sent.begin(), Sent.end());
        Bytes.insert(Bytes.end(), 2048, 0);
        return Bytes;
    }

    QTemporaryDir Folder;
    std::vector<size_t> Looks;
    std::function<bool(size_t Look)> Ready;
};

TEST_F(Player, SendsBurstsOf32EachAfterItsOwnDreqWaitThenResetsTheChip)
{
    const QByteArray Bytes = Frames(100);
    Play(File("a.mp3", Bytes));
    EXPECT_EQ(Probe.StreamBytes, Expected(Bytes));
    EXPECT_EQ(Looks, (std::vector<size_t>{0, 32, 64, 96}));
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 02 00 00 04 CE1"});
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    EXPECT_EQ(ui->StatusBar1->currentMessage(), "Stop");
    EXPECT_EQ(DecoderUi->Label12->text(), "0:00");
    EXPECT_EQ(DecoderUi->Label13->text(), "---");
}

TEST_F(Player, AFullChunkIsOneReadOf256Bursts)
{
    const QByteArray Bytes = Frames(8192);
    Play(File("b.mp3", Bytes));
    EXPECT_EQ(Looks.size(), 256u);
    EXPECT_EQ(Probe.StreamBytes, Expected(Bytes));
}

TEST_F(Player, StopDuringADreqWaitSendsTheBurstInHandAndNoMore)
{
    // DREQ high for two bursts, then low; Stop comes while waiting.
    Ready = [this](size_t Look) {
        if (Look == 5)
            DecoderUi->btnStop->click();
        return Look <= 2;
    };
    const QByteArray Bytes = Frames(300);
    Play(File("c.mp3", Bytes));
    EXPECT_EQ(Probe.StreamBytes, Expected(Bytes.left(96)));
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    EXPECT_EQ(DecoderUi->Label12->text(), "0:00");
}

TEST_F(Player, ThePageGuardHoldsOnlyWhileTheFilePlays)
{
    std::vector<bool> AllowedDuringPlay;
    Ready = [&](size_t) {
        AllowedDuringPlay.push_back(Window->MayLeavePage());
        return true;
    };
    Play(File("d.mp3", Frames(64)));
    EXPECT_EQ(AllowedDuringPlay, (std::vector<bool>{false, false}));
    EXPECT_TRUE(Window->MayLeavePage()) << "after the playback the page may change at once";
}

TEST_F(Player, AVolumeChangeTakesEffectBetweenBursts)
{
    Ready = [this](size_t Look) {
        if (Look == 2)
            DecoderUi->ScrVolLeft->setValue(20);
        return true;
    };
    Play(File("e.mp3", Frames(96)));
    ASSERT_EQ(Probe.Frames.size(), 2u);
    EXPECT_EQ(Probe.FrameTexts()[0], "CE0 D/C0 02 0B 14 00 CE1");
    EXPECT_EQ(Looks, (std::vector<size_t>{0, 32, 64}));
}

TEST_F(Player, PlayPressedDuringAPlaybackRunsANestedOneAndBothFinish)
{
    const QByteArray Outer = Frames(96);
    const QByteArray Inner = Frames(40, 0);
    const QString InnerPath = File("inner.mp3", Inner);
    Ready = [&](size_t Look) {
        if (Look == 2)
            QMetaObject::invokeMethod(DecoderUi->btnSendMP3, &QPushButton::click, Qt::QueuedConnection);
        return true;
    };
    // The second dialog, the inner playback's, takes the second answer.
    TFileDialogAnswer InnerAnswer(InnerPath);
    Play(File("outer.mp3", Outer));

    // The inner playback runs in the outer one's wait before its third burst
    // and leaves Stopped set: the outer sends the burst in hand and finishes.
    std::vector<uint8_t> Expected(Outer.begin(), Outer.begin() + 64);
    Expected.insert(Expected.end(), Inner.begin(), Inner.end());
    Expected.insert(Expected.end(), 2048, 0);
    Expected.insert(Expected.end(), Outer.begin() + 64, Outer.end());
    Expected.insert(Expected.end(), 2048, 0);
    EXPECT_EQ(Probe.StreamBytes, Expected);
    EXPECT_EQ(Probe.FrameTexts(), (std::vector<std::string>{"CE0 D/C0 02 00 00 04 CE1", "CE0 D/C0 02 00 00 04 CE1"}));
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    EXPECT_EQ(ui->StatusBar1->currentMessage(), "Stop");
}

TEST_F(Player, AFileThatCannotBeOpenedSendsNothingAndChangesNothing)
{
    const QString Path = File("gone.mp3", Frames(10));
    ui->StatusBar1->showMessage("before");
    TModalWatcher Boxes;
    Play(Path, [&] { QFile::remove(Path); });
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.startsWith("Cannot open file"));
    EXPECT_TRUE(Probe.StreamBytes.empty());
    EXPECT_TRUE(Probe.Frames.empty());
    EXPECT_TRUE(Window->DecoderPage->Stopped);
    EXPECT_EQ(ui->StatusBar1->currentMessage(), "before");
}

} // namespace
