#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/RadioGroup.h"

#include "decoder/DecoderTransactions.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "sim/Lines.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DecoderPage : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->DecoderPage);
        Sim.Bench.Plug(&Probe);
    }
};

TEST_F(DecoderPage, InitPulsesResetWaitsAndWritesTheClockForTheCrystal)
{
    const std::pair<int, const char*> Cases[] = {{0, "CE0 D/C0 02 03 98 00 CE1"}, {1, "CE0 D/C0 02 03 30 00 CE1"}};
    EXPECT_EQ(ItemIndex(DecoderUi->radCrystal), 1) << "24.576 MHz at start";
    for (const auto& [Crystal, Frame] : Cases) {
        PortOut(Sim.Bench, DataPort, 0x1F);
        Probe.Clear();
        SetItemIndex(DecoderUi->radCrystal, Crystal);
        const uint64_t Start = Sim.Bench.NowNs();
        DecoderUi->btnInitVS1010->click();
        // All lines low at once, reset released, chip enable up, then the write.
        ASSERT_GE(Probe.Changes.size(), 2u);
        EXPECT_EQ(Probe.Changes[0], "SCL0");
        EXPECT_NE(std::find(Probe.Changes.begin(), Probe.Changes.end(), "RES0"), Probe.Changes.end());
        EXPECT_NE(std::find(Probe.Changes.begin(), Probe.Changes.end(), "RES1"), Probe.Changes.end());
        ASSERT_EQ(Probe.Frames.size(), 2u) << "the reset's own CE low, then the write";
        EXPECT_EQ(Probe.FrameTexts()[1], Frame);
        EXPECT_GE(Sim.Bench.NowNs() - Start, 100'000'000u) << "the 100 ms pause passes in bench time";
        EXPECT_EQ(PortIn(Sim.Bench, DataPort) & 0x1F, 0x0C) << "idle: reset and chip enable high";
    }
}

// A file that is no MP3 is refused as the command line refuses it: the box
// says why, and not a byte goes to the chip.
TEST_F(DecoderPage, PlayingAFileWithoutMpegAudioIsRefusedAndSendsNothing)
{
    QTemporaryDir Folder;
    const QString Empty = Folder.filePath("empty.mp3");
    QFile(Empty).open(QIODevice::WriteOnly);
    for (const QString& Path : {QStringLiteral(KORVANE_FIXTURES "/converter-pattern.bmp"), Empty}) {
        SCOPED_TRACE(Path.toStdString());
        DecoderUi->btnInitVS1010->click();
        Probe.Clear();
        TModalWatcher Boxes;
        TFileDialogAnswer Answer(Path);
        DecoderUi->btnSendMP3->click();
        ASSERT_EQ(Boxes.Seen.size(), 1u);
        EXPECT_TRUE(Boxes.Seen[0].Text.startsWith("Cannot play file")) << Boxes.Seen[0].Text.toStdString();
        EXPECT_TRUE(Boxes.Seen[0].Text.contains("It holds no MPEG audio")) << Boxes.Seen[0].Text.toStdString();
        EXPECT_TRUE(Probe.StreamBytes.empty()) << "bytes went to the decoder";
        EXPECT_TRUE(Probe.Frames.empty()) << "not even the closing reset";
    }
}

TEST_F(DecoderPage, SineOnAndOffAreEightBsyncBytesWithoutChipEnable)
{
    DecoderUi->btnInitVS1010->click();
    Probe.Clear();
    DecoderUi->btnSineOn->click();
    EXPECT_EQ(Probe.StreamBytes, (std::vector<uint8_t>{0x53, 0xEF, 0x6E, 0x3E, 0, 0, 0, 0}));
    DecoderUi->btnSineOff->click();
    EXPECT_EQ(Probe.StreamBytes,
        (std::vector<uint8_t>{0x53, 0xEF, 0x6E, 0x3E, 0, 0, 0, 0, 0x45, 0x78, 0x69, 0x74, 0, 0, 0, 0}));
    EXPECT_EQ(std::count(Probe.Changes.begin(), Probe.Changes.end(), "DC1"), 16) << "one BSYNC pulse a byte";
    EXPECT_TRUE(Probe.Frames.empty());
}

struct TVolumeCase {
    int Position;
    const char* Dot;
};

TEST_F(DecoderPage, VolumeBarsWriteBothChannelsAndShowTheAttenuation)
{
    DecoderUi->btnInitVS1010->click();
    const TVolumeCase Cases[] = {{0, "0.0 db"}, {1, "-0.5 db"}, {10, "-5.0 db"}, {199, "-99.5 db"}, {200, "-100.0 db"},
        {201, "-101.0 db"}, {255, "-128.0 db"}};
    for (const QLocale& Locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        QLocale::setDefault(Locale);
        for (const auto& Case : Cases) {
            DecoderUi->ScrVolLeft->setValue(Case.Position == 0 ? 1 : 0);
            DecoderUi->scrVolRight->setValue(0);
            DecoderUi->scrVolRight->setValue(3);
            Probe.Clear();
            DecoderUi->ScrVolLeft->setValue(Case.Position);
            QString Expected = Case.Dot;
            if (Locale.language() == QLocale::German)
                Expected.replace('.', ',');
            EXPECT_EQ(DecoderUi->labVolLeft->text(), Expected);
            EXPECT_EQ(
                DecoderUi->labVolRight->text(), QString(Locale.language() == QLocale::German ? "-1,5 db" : "-1.5 db"));
            char Frame[40];
            std::snprintf(Frame, sizeof Frame, "CE0 D/C0 02 0B %02X 03 CE1", Case.Position);
            EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{Frame}) << Case.Position;
        }
    }
    QLocale::setDefault(QLocale::c());
}

// The widest texts "Read Time" can show fit the label, with room to spare for
// the Windows face, which is wider than the one it falls back to here.
TEST_F(DecoderPage, TheLongestStreamTextFitsItsLabel)
{
    const QFontMetrics Metrics(DecoderUi->Label13->font());
    for (const uint16_t AuData : {0x83FF, 0x85FF, 0x81FF, 0x89FF, 0x95FF})
        EXPECT_LE(Metrics.horizontalAdvance(QString::fromStdString(StreamInfoText(AuData))) * 115 / 100,
            DecoderUi->Label13->contentsRect().width())
            << StreamInfoText(AuData);
}

TEST(DecoderTransactions, ARegisterReadTakes16BitsMsbFirstInsideOneFrame)
{
    TBench Bench;
    TBusProbe Probe;
    TSession Session(Bench, Bench.Clock());
    PortOut(Bench, DataPort, 0x0C);
    Bench.Plug(&Probe);
    // SO presents 0x1234 from the first sample on.
    Probe.SerialOutRule = [](const TBusProbe& P) {
        const int Bit = int(P.RisingEdges) - 16;
        return Bit >= 0 && Bit < 16 && ((0x1234 >> (15 - Bit)) & 1);
    };
    EXPECT_EQ(Vs1001ReadRegister(Session, Vs1001::AuData), 0x1234);
    ASSERT_EQ(Probe.Frames.size(), 1u);
    EXPECT_EQ(Probe.FrameTexts()[0].substr(0, 14), "CE0 D/C0 03 05");
    EXPECT_EQ(Probe.RisingEdges, 32u);
}

} // namespace
