#include "BenchWindow.h"
#include "DecoderView.h"
#include "DisplayPanelView.h"
#include "FileDialogAnswer.h"
#include "FlashView.h"
#include "LogicAnalyserView.h"
#include "ModalWatcher.h"
#include "Vs10xxView.h"
#include "WaveView.h"
#include "WindowOnBench.h"
#include "WindowPlacement.h"
#include "widgets/HexView.h"

#include "capture/VcdWriter.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/Vs10xxControl.h"
#include "decoder/page/Vs10xxPage.h"
#include "lcd/LcdController.h"
#include "port/ChipEnableFrame.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "support/AnalyserCapture.h"
#include "support/BusProbe.h"
#include "support/DisplayCapture.h"
#include "support/ModelTap.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>

#include <QTemporaryDir>
#include <QTest>
#include <tuple>

#include "widgets/DialogAnswers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using TDevice = TSimulatedBench::TDevice;

class BenchWindow : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Bench = std::make_unique<TfrmBench>(Sim, Session);
        Window->AttachBenchWindow(Bench.get());
        Sim.Bench.SetRecording(true);
    }
    void TearDown() override
    {
        Bench.reset();
        TWindowOnBench::TearDown();
    }
    QByteArray Read(const QString& Name) const
    {
        QFile File(Folder.filePath(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    void Write(const QString& Name, const QByteArray& Bytes) const
    {
        QFile File(Folder.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    void Click(QPushButton* Button, const QString& Name, std::function<void()> AfterAccept = {})
    {
        TFileDialogAnswer Answer(Name.isEmpty() ? QString() : Folder.filePath(Name), std::move(AfterAccept));
        Button->click();
    }

    std::unique_ptr<TfrmBench> Bench;
    QTemporaryDir Folder;
};

TEST_F(BenchWindow, TheViewMenuOpensItAfterSchematics)
{
    const auto Actions = ui->mnuView->actions();
    ASSERT_EQ(Actions.size(), 2);
    EXPECT_EQ(Actions[0], ui->mnuSchematics);
    EXPECT_EQ(Actions[1]->text(), "&Bench...");
    EXPECT_TRUE(Actions[1]->isVisible());
    ui->mnuBench->trigger();
    EXPECT_TRUE(Bench->isVisible());
    EXPECT_FALSE(Bench->testAttribute(Qt::WA_QuitOnClose)) << "closing the main window still ends the program";

    // On a real port there is no bench to show.
    Window->AttachBenchWindow(nullptr);
    EXPECT_FALSE(ui->mnuBench->isVisible());
}

// At the size it gets beside the main window on a 1366 x 768 screen, each
// device view shows all its buttons and meters without scrolling sideways, and
// the device list's text is whole; at 1920 x 1080 the dump has 16 bytes a row.
TEST_F(BenchWindow, EachDeviceViewFitsBesideTheMainWindowOnA1366By768Screen)
{
    const QSize Title(0, 30);
    const TWindowPlaces Places = PlaceWindows(
        {0, 0, 1366, 768}, Window->size() + Title, Bench->size() + Title, Bench->minimumSizeHint() + Title);
    Bench->resize(Places.Bench.size() - Title);
    Bench->show();
    auto* Area = Bench->findChild<QScrollArea*>();
    ASSERT_NE(Area, nullptr);
    for (const char* Device : {"SPI flash", "LCD", "MP3 decoder", "VS1053b decoder", "SSD1306 OLED", "ILI9341 TFT"}) {
        SCOPED_TRACE(Device);
        Bench->cmbDevice->setCurrentText(Device);
        Bench->Refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(Area->horizontalScrollBar()->maximum(), 0) << "the view scrolls sideways";
        const QRect Shown = Area->viewport()->rect();
        for (QWidget* Control : Bench->Views->currentWidget()->findChildren<QWidget*>()) {
            if (!qobject_cast<QPushButton*>(Control) && !qobject_cast<QProgressBar*>(Control)
                && !qobject_cast<QLineEdit*>(Control))
                continue;
            const QRect Place(Control->mapTo(Area->viewport(), QPoint(0, 0)), Control->size());
            EXPECT_TRUE(Shown.contains(Place)) << Control->property("text").toString().toStdString() << " is cut off";
            EXPECT_GE(Control->width(), Control->minimumSizeHint().width());
        }
    }
    EXPECT_GE(Bench->cmbDevice->width(), Bench->cmbDevice->sizeHint().width()) << "the device list's text is cut";
    Bench->cmbDevice->setCurrentText("SPI flash");
    QCoreApplication::processEvents();
    EXPECT_EQ(Bench->FlashView->Contents->BytesPerRow(), 8);
    Bench->resize(1000, 680);
    QCoreApplication::processEvents();
    EXPECT_EQ(Bench->FlashView->Contents->BytesPerRow(), 16);
}

TEST_F(BenchWindow, APinnedDeviceStaysPluggedWhateverThePage)
{
    const std::pair<QWidget*, TDevice> Pages[] = {
        {Window->SpiPage, TDevice::SpiFlash}, {Window->LcdPage, TDevice::Lcd}, {Window->DecoderPage, TDevice::Decoder}};
    Bench->cmbDevice->setCurrentText("LCD");
    for (const auto& [Page, Device] : Pages) {
        ui->PageControl1->setCurrentWidget(Page);
        EXPECT_EQ(Sim.PluggedDevice(), TDevice::Lcd);
    }
    Bench->cmbDevice->setCurrentText("Nothing");
    EXPECT_EQ(Sim.PluggedDevice(), TDevice::None);
    Bench->Refresh();
    EXPECT_EQ(Bench->labPlugged->text(), "Nothing");
    Bench->cmbDevice->setCurrentText("Automatic (by page)");
    for (const auto& [Page, Device] : Pages) {
        ui->PageControl1->setCurrentWidget(Page);
        EXPECT_EQ(Sim.PluggedDevice(), Device);
        Bench->Refresh();
        EXPECT_EQ(Bench->Views->currentIndex(), static_cast<int>(Device));
    }
}

TEST_F(BenchWindow, ExportVcdWritesWhatTheTraceHolds)
{
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdInitialise(Session);
    Click(Bench->btnExportVcd, "session.vcd");
    std::ostringstream Expected;
    WriteVcd(Expected, Sim.Bench.Trace());
    EXPECT_GT(Sim.Bench.Trace().Size(), 100u);
    EXPECT_EQ(Read("session.vcd").toStdString(), Expected.str());
}

// A capture of another bench, where the LCD took data before any reset and
// then an init and a picture: opened, it replays into the plugged LCD, the
// analyser holds its lines and the log its one entry; clicking the entry
// shows the LCD as it was then, before the picture.
TEST_F(BenchWindow, AnOpenedCaptureReplaysIntoTheDeviceAndTheLogTakesTheViewBack)
{
    std::array<uint8_t, 504> Picture{};
    for (size_t I = 0; I < Picture.size(); ++I)
        Picture[I] = uint8_t(I * 13);
    {
        TSimulatedBench Other;
        Other.Pin(TDevice::Lcd);
        TSession OtherSession(Other.Bench, Other.Bench.Clock());
        std::ostringstream Vcd;
        TVcdWriter Writer(Vcd, 1);
        PortOut(OtherSession.Port(), DataPort, uint8_t(1u << PinReset | 1u << PinChipEnable));
        Other.Bench.AttachTraceSink(&Writer);
        LcdSendScreen(OtherSession, Picture); // RES high since power-on: ignored
        LcdInitialise(OtherSession);
        LcdSendScreen(OtherSession, Picture);
        Other.Bench.AttachTraceSink(nullptr);
        Write("board.vcd", QByteArray::fromStdString(Vcd.str()));
    }
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    // The other bench's LCD was powered on as its trace began.
    Bench->chkCapturePowerOn->setChecked(true);
    const size_t HeldBefore = Sim.Bench.Trace().Size();
    Click(Bench->btnOpenCapture, "board.vcd");
    EXPECT_EQ(Sim.Lcd.Ram(), Picture);
    EXPECT_GT(Sim.Bench.Trace().Size(), HeldBefore + 2 * 504 * 16);
    Bench->Refresh();
    ASSERT_EQ(Bench->lstBenchLog->count(), 2);
    EXPECT_TRUE(Bench->lstBenchLog->item(0)->text().endsWith("LCD: command ignored, no reset since power-on"));
    Bench->lstBenchLogClick(Bench->lstBenchLog->item(1));
    EXPECT_NE(Sim.Lcd.Ram(), Picture) << "the LCD as it was when the data was ignored";
    EXPECT_FALSE(Sim.Lcd.ResetSincePowerOn());
    EXPECT_EQ(Bench->Lower->currentWidget(), Bench->Analyser);
    EXPECT_EQ(Bench->lstBenchLog->count(), 2) << "shown again in silence";

    // Damaged, the capture is refused in the error box and nothing changes.
    Write("damaged.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n");
    const auto RamBefore = Sim.Lcd.Ram();
    TModalWatcher Boxes;
    Click(Bench->btnOpenCapture, "damaged.vcd");
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.contains("line 3: the file ends before $enddefinitions"))
        << Boxes.Seen[0].Text.toStdString();
    EXPECT_EQ(Sim.Lcd.Ram(), RamBefore);
}

// A display's capture caught mid-session opens as korvane-cli replays it:
// found running, the drawing on the glass where the live one was (the TFT
// turned as its window shows), what it assumed said in the log, once.
TEST_F(BenchWindow, AMidSessionDisplayCaptureDrawsAsTheCommandLineAndTheLogSaysWhatItAssumed)
{
    const struct {
        const char* Device;
        TDisplaySetup Setup;
        bool SameGlass; // else the same pixels lit: the contrast was assumed
        const char* Said;
    } Cases[] = {
        {"SSD1306 OLED", {TDisplayController::Ssd1306, DefaultPanel(TDisplayController::Ssd1306)}, false,
            "SSD1306: not set in the capture, so taken as the chip held them before it: contrast 7F, its reset value"},
        {"ST7789 TFT", {TDisplayController::St7789, DefaultPanel(TDisplayController::St7789), 2}, true,
            "ST7789: MADCTL taken as C0 (MY MX), the window (columns 0..239, rows 80..319) lies on the glass"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Device);
        const TDisplayCapture Live
            = RecordDisplayDrawing(Folder.filePath("display.vcd").toStdString(), Case.Setup, true);
        Bench->cmbDevice->setCurrentText(Case.Device);
        Bench->lstBenchLog->clear();
        Sim.Log.Clear();
        TModalWatcher Boxes;
        Click(Bench->btnOpenCapture, "display.vcd");
        ASSERT_TRUE(Boxes.Seen.empty()) << Boxes.Seen[0].Text.toStdString();
        const std::vector<uint32_t> Glass = GlassOf(Sim.Display());
        ASSERT_EQ(Glass.size(), Live.Glass.size());
        size_t Differ = 0;
        for (size_t I = 0; I < Glass.size(); ++I)
            Differ += Case.SameGlass ? Glass[I] != Live.Glass[I] : (Glass[I] != 0) != (Live.Glass[I] != 0);
        EXPECT_EQ(Differ, 0u) << "of " << Glass.size() << " pixels";
        EXPECT_NE(std::count(Glass.begin(), Glass.end(), 0u), ptrdiff_t(Glass.size())) << "the glass is lit";
        const auto Saying = [this, &Case] {
            Bench->Refresh();
            int Count = 0;
            for (int Row = 0; Row < Bench->lstBenchLog->count(); ++Row)
                Count += Bench->lstBenchLog->item(Row)->text().contains(QString::fromUtf8(Case.Said));
            return Count;
        };
        EXPECT_EQ(Saying(), 1);
        // Shown again at a moment inside it, in silence.
        ASSERT_GT(Bench->lstBenchLog->count(), 0);
        Bench->lstBenchLogClick(Bench->lstBenchLog->item(0));
        EXPECT_EQ(Saying(), 1);
    }
}

// A sigrok session opened in the window: libsigrok runs its loop beside the
// window's own, the bench's flash becomes the part the capture's ID names and
// the log says so.
TEST_F(BenchWindow, ASigrokSessionOpensIntoTheBenchsFlash)
{
    TAnalyserCapture Capture(false);
    Capture.Read({0x9F}, {0xC2, 0x20, 0x15});
    Capture.Read({0x05}, {0x00});
    Write("id.vcd", QByteArray::fromStdString(Capture.Vcd()));
    const std::string Convert = "sigrok-cli -I vcd -i " + Folder.filePath("id.vcd").toStdString() + " -O srzip -o "
        + Folder.filePath("id.sr").toStdString();
    ASSERT_EQ(std::system(Convert.c_str()), 0) << "sigrok-cli is needed";
    ui->PageControl1->setCurrentWidget(Window->SpiPage);
    TModalWatcher Boxes;
    Click(Bench->btnOpenCapture, "id.sr");
    EXPECT_TRUE(Boxes.Seen.empty()) << Boxes.Seen[0].Text.toStdString();
    EXPECT_EQ(std::string(Sim.Flash.Part().Name), "MX25L1605D");
    Bench->Refresh();
    EXPECT_EQ(Bench->FlashView->cmbPart->currentText().toStdString(), "Macronix MX25L1605D (2 MiB)")
        << "the part list follows";
    ASSERT_GE(Bench->lstBenchLog->count(), 1);
    EXPECT_TRUE(Bench->lstBenchLog->item(0)->text().contains("the capture's chip answers C2 20 15"))
        << Bench->lstBenchLog->item(0)->text().toStdString();
}

TEST_F(BenchWindow, RecordingStreamsEveryChangeUntilStopped)
{
    Click(Bench->btnRecordVcd, "long.vcd");
    EXPECT_EQ(Bench->btnRecordVcd->text(), "Stop Recording");
    std::ostringstream Expected;
    TVcdWriter Same(Expected, 1);
    Same.Start(Sim.Bench.NowNs(), Sim.Bench.Lines());
    // Everything the bench does while recording, seen by a second writer.
    for (int I = 0; I < 3; ++I) {
        TogglePortBit(Sim.Bench, DataPort, PinClock);
        Same.Change(Sim.Bench.NowNs(), Sim.Bench.Lines());
    }
    Bench->btnRecordVcd->click();
    EXPECT_EQ(Bench->btnRecordVcd->text(), "Record to VCD...");
    EXPECT_FALSE(Sim.Bench.Trace().HasSink());
    TogglePortBit(Sim.Bench, DataPort, PinClock);
    EXPECT_EQ(Read("long.vcd").toStdString(), Expected.str());
}

TEST_F(BenchWindow, RecordingIsRefusedWhileTheCommandLineTraceRuns)
{
    std::ostringstream Elsewhere;
    TVcdWriter Trace(Elsewhere, 1000);
    Sim.Bench.AttachTraceSink(&Trace);
    TModalWatcher Boxes;
    Bench->btnRecordVcd->click();
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.contains("already being recorded"));
    Sim.Bench.AttachTraceSink(nullptr);
}

TEST_F(BenchWindow, NoAccessTimeMeansPacedByTheWallClock)
{
    Bench->spnAccessTime->setValue(250);
    EXPECT_EQ(Sim.Bench.AccessTimeNs(), 250u);
    Bench->spnAccessTime->setValue(0);
    EXPECT_TRUE(Sim.Bench.Paced());
    EXPECT_TRUE(Bench->chkPaced->isChecked());
    EXPECT_FALSE(Bench->chkPaced->isEnabled());
    Bench->spnAccessTime->setValue(1000);
    EXPECT_TRUE(Bench->chkPaced->isEnabled());
    Bench->chkPaced->click();
    EXPECT_FALSE(Sim.Bench.Paced());
}

class FlashImage : public BenchWindow {
protected:
    TFlashView& View() { return *Bench->FlashView; }
    const std::vector<uint8_t>& Memory() { return Sim.Flash.Memory(); }
    void Put(size_t Address, uint8_t Byte)
    {
        std::vector<uint8_t> Image = Memory();
        Image[Address] = Byte;
        Sim.Flash.LoadImage(Image.data(), Image.size());
    }
};

TEST_F(FlashImage, LoadsAShortImageAndErasesTheRest)
{
    const std::vector<uint8_t> Zeros(Memory().size(), 0x00);
    Sim.Flash.LoadImage(Zeros.data(), Zeros.size());
    Write("short.bin", QByteArray("\x01\x02\x03", 3));
    Click(View().btnLoadImage, "short.bin");
    EXPECT_EQ(Memory()[0], 0x01);
    EXPECT_EQ(Memory()[2], 0x03);
    EXPECT_EQ(Memory()[3], 0xFF);
    EXPECT_EQ(Memory().back(), 0xFF);
    EXPECT_EQ(View().Contents->RowText(0).left(20), "000000  01 02 03 FF ");
}

TEST_F(FlashImage, ATooLargeOrUnreadableImageChangesNothing)
{
    Put(5, 0x42);
    Write("big.bin", QByteArray(qsizetype(1u << 20) + 1, 0));
    Write("gone.bin", QByteArray(4, 0));
    for (const QString& Name : {QString("big.bin"), QString("gone.bin")}) {
        TModalWatcher Boxes;
        // The second file disappears between the choice and the reading.
        Click(View().btnLoadImage, Name, [&] {
            if (Name == "gone.bin")
                QFile::remove(Folder.filePath(Name));
        });
        ASSERT_EQ(Boxes.Seen.size(), 1u) << Name.toStdString();
        EXPECT_TRUE(Boxes.Seen[0].Text.startsWith(Name == "big.bin" ? "Cannot load image" : "Cannot open file"))
            << Boxes.Seen[0].Text.toStdString();
        EXPECT_EQ(Memory()[5], 0x42);
        EXPECT_EQ(Memory()[6], 0xFF);
    }
}

TEST_F(FlashImage, SavesTheWholeChipAndErases)
{
    Put(0x12345, 0xA5);
    Click(View().btnSaveImage, "chip.bin");
    const QByteArray Saved = Read("chip.bin");
    ASSERT_EQ(Saved.size(), qsizetype(qsizetype(1u << 20)));
    EXPECT_EQ(uint8_t(Saved[0x12345]), 0xA5);
    EXPECT_EQ(uint8_t(Saved[0]), 0xFF);
    View().btnErase->click();
    EXPECT_EQ(Memory()[0x12345], 0xFF);
}

TEST_F(BenchWindow, TheDecoderViewShowsTheChipAfterItChanged)
{
    ui->PageControl1->setCurrentWidget(Window->DecoderPage);
    DecoderUi->btnInitVS1010->click();
    DecoderUi->ScrVolLeft->setValue(20);
    Bench->Refresh();
    EXPECT_FALSE(Sim.Decoder.TakeChanged());
    EXPECT_TRUE(Bench->DecoderView->Registers->text().contains("CLOCKF 3000"));
    EXPECT_TRUE(Bench->DecoderView->Registers->text().contains("VOL 1400"));
    EXPECT_TRUE(Bench->DecoderView->State->text().contains("volume L -10.0 dB"));
    EXPECT_TRUE(Bench->DecoderView->State->text().contains("DREQ high"));
    DecoderUi->btnSineOn->click();
    Sim.Bench.Advance(10'000'000);
    Bench->Refresh();
    EXPECT_TRUE(Bench->DecoderView->State->text().contains("sine test, 1000 Hz"));
    EXPECT_GT(Bench->DecoderView->RightLevel->value(), 40);
}

// The newer decoders hang on the bench from its Device list, each with its
// own view of what it does.
TEST_F(BenchWindow, TheNewerDecodersOnTheDeviceListAndTheirView)
{
    for (const auto& [Text, Device, View] :
        {std::tuple{"VS1003 decoder", TSimulatedBench::TDevice::Vs1003, Bench->Vs1003View},
            std::tuple{"VS1053b decoder", TSimulatedBench::TDevice::Vs1053, Bench->Vs1053View}}) {
        SCOPED_TRACE(Text);
        Bench->cmbDevice->setCurrentText(Text);
        EXPECT_EQ(Sim.PluggedDevice(), Device);
        const TVs10xxChip Chip = Device == TSimulatedBench::TDevice::Vs1003 ? TVs10xxChip::Vs1003 : TVs10xxChip::Vs1053;
        ASSERT_TRUE(Vs10xxInitialise(Session, Chip));
        Vs10xxSetVolume(Session, 20, 0);
        Bench->Refresh();
        EXPECT_EQ(Bench->labPlugged->text(), Text);
        EXPECT_TRUE(
            View->Registers->text().contains(Chip == TVs10xxChip::Vs1003 ? "STATUS 0030  BASS 0000  CLOCKF 9800"
                                                                         : "STATUS 0040  BASS 0000  CLOCKF 8800"))
            << View->Registers->text().toStdString();
        EXPECT_TRUE(View->State->text().contains("volume L -10.0 dB")) << View->State->text().toStdString();
        Vs10xxSineTest(Session, true);
        Sim.Bench.Advance(10'000'000);
        Bench->Refresh();
        EXPECT_GT(View->LeftLevel->value(), 30);
        EXPECT_TRUE(View->State->text().startsWith("sine test, 1000 Hz")) << View->State->text().toStdString();
        Vs10xxSineTest(Session, false);
    }
    Bench->cmbDevice->setCurrentText("VS1053b decoder");
    Sim.Vs1053.SetStraps({.Gpio0High = false, .Gpio1High = true});
    ASSERT_TRUE(Vs10xxInitialise(Session, TVs10xxChip::Vs1053));
    Bench->Refresh();
    EXPECT_TRUE(Bench->Vs1053View->State->text().startsWith("real-time MIDI mode"));
}

TEST_F(BenchWindow, TheAnalyserFollowsTheNewestChangeUntilScrolledBack)
{
    Bench->show();
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    // Two transfers 5 s apart, then the bus falls idle.
    LcdInitialise(Session);
    Sim.Bench.Advance(5'000'000'000);
    LcdInitialise(Session);
    Sim.Bench.Advance(5'000'000'000);
    TLogicAnalyserView& Analyser = *Bench->Analyser;
    Analyser.Refresh();
    const TTrace& Trace = Sim.Bench.Trace();
    const uint64_t Last = Trace.At(Trace.Size() - 1).TimeNs;
    EXPECT_GT(Analyser.Waves->EndNs, Last);
    EXPECT_LT(Analyser.Waves->EndNs - Analyser.Waves->SpanNs(), Last);

    Analyser.Scroll->setValue(0);
    EXPECT_FALSE(Analyser.chkFollow->isChecked());
    const uint64_t Back = Analyser.Waves->EndNs;
    LcdInitialise(Session);
    Analyser.Refresh();
    EXPECT_EQ(Analyser.Waves->EndNs, Back) << "a view scrolled back stays put";
}

// Following, the analyser zooms out until the whole of the burst just sent is
// in view, however far in it was zoomed. A quiet gap with chip enable high
// ends a burst, so the transfer before it does not count; one inside a frame
// does not.
TEST_F(BenchWindow, FollowingKeepsTheWholeOfTheLastBurstInView)
{
    const struct {
        const char* Name;
        uint8_t RestingLines; // for 50 ms before
        std::function<void()> Send;
    } Cases[] = {
        {"an LCD clear, about 12 ms", 0x0C, [this] { LcdClearDisplay(Session); }},
        {"a frame with a 5 ms pause inside", 0x0C,
            [this] {
                ChipEnableFrame(Session.Port(), [this] {
                    SPISend(Session.Port(), 0x21, 8, 0);
                    Sim.Bench.Advance(5'000'000);
                    SPISend(Session.Port(), 0x0C, 8, 0);
                });
            }},
        {"an init after chip enable rested low", 0x00, [this] { LcdInitialise(Session); }},
    };
    Bench->show();
    TLogicAnalyserView& Analyser = *Bench->Analyser;
    const TTrace& Trace = Sim.Bench.Trace();
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        LcdInitialise(Session);
        PortOut(Session.Port(), DataPort, Case.RestingLines);
        Sim.Bench.Advance(50'000'000);
        for (int Zoom = 0; Zoom < 30; ++Zoom)
            Analyser.btnZoomIn->click();
        const size_t Before = Trace.Size();
        Case.Send();
        Analyser.Refresh();
        const uint64_t First = Trace.At(Before).TimeNs;
        const uint64_t Last = Trace.At(Trace.Size() - 1).TimeNs;
        ASSERT_GT(Analyser.Waves->EndNs, Analyser.Waves->SpanNs());
        const uint64_t Start = Analyser.Waves->EndNs - Analyser.Waves->SpanNs();
        EXPECT_LT(Start, First) << "the burst's start is in view";
        EXPECT_GT(Analyser.Waves->EndNs, Last) << "and its end";
        EXPECT_LT(Analyser.Waves->SpanNs(), 4 * (Last - First)) << "zoomed out no further than needed";
        EXPECT_TRUE(Analyser.chkFollow->isChecked());
    }
}

// A capture opened is shown from its start with "Follow" still ticked; the
// next transfer is followed.
TEST_F(BenchWindow, FollowingGoesOnAfterACaptureIsShown)
{
    {
        TSimulatedBench Other;
        Other.Pin(TDevice::Lcd);
        TSession OtherSession(Other.Bench, Other.Bench.Clock());
        std::ostringstream Vcd;
        TVcdWriter Writer(Vcd, 1);
        Other.Bench.AttachTraceSink(&Writer);
        LcdInitialise(OtherSession);
        Other.Bench.Advance(20'000'000);
        LcdInitialise(OtherSession);
        Other.Bench.AttachTraceSink(nullptr);
        Write("board.vcd", QByteArray::fromStdString(Vcd.str()));
    }
    Bench->show();
    TLogicAnalyserView& Analyser = *Bench->Analyser;
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    Click(Bench->btnOpenCapture, "board.vcd");
    Analyser.Refresh();
    const uint64_t ShownFrom = Analyser.Waves->EndNs - Analyser.Waves->SpanNs();
    EXPECT_TRUE(Analyser.chkFollow->isChecked());
    const TTrace& Trace = Sim.Bench.Trace();
    EXPECT_LT(ShownFrom, Trace.At(Trace.Size() - 1).TimeNs - 10'000'000) << "the capture's start, not its end";
    Analyser.Refresh();
    EXPECT_EQ(Analyser.Waves->EndNs - Analyser.Waves->SpanNs(), ShownFrom) << "held while nothing new comes";

    Sim.Bench.Advance(30'000'000);
    const size_t Before = Trace.Size();
    LcdUi->Button1->click();
    Analyser.Refresh();
    EXPECT_LT(Analyser.Waves->EndNs - Analyser.Waves->SpanNs(), Trace.At(Before).TimeNs);
    EXPECT_GT(Analyser.Waves->EndNs, Trace.At(Trace.Size() - 1).TimeNs) << "the new frame is followed";
}

} // namespace

namespace {

// "Port reads" sets how the session drives the port: cached by default, so a
// bit costs three accesses of bench time; read back, six.
TEST_F(BenchWindow, PortReadsChooseWhetherPinOperationsReadTheDataRegisterBack)
{
    const auto BenchTimeOfAByte = [this] {
        const uint64_t Before = Sim.Bench.NowNs();
        SPISend(Session.Port(), 0xA5, 8, 1);
        return (Sim.Bench.NowNs() - Before) / Sim.Bench.AccessTimeNs();
    };
    EXPECT_EQ(Bench->cmbPortReads->currentText(), "Cached");
    EXPECT_EQ(BenchTimeOfAByte(), 8u * 3 + 1) << "the session's first read reaches the port";
    EXPECT_EQ(BenchTimeOfAByte(), 8u * 3);
    Bench->cmbPortReads->setCurrentText("Read back");
    EXPECT_EQ(Session.PortReads(), TSession::TPortReads::ReadBack);
    EXPECT_EQ(BenchTimeOfAByte(), 8u * 6);
    Bench->cmbPortReads->setCurrentText("Cached");
    EXPECT_EQ(Session.PortReads(), TSession::TPortReads::Cached);
    BenchTimeOfAByte(); // the first read after switching reaches the port
    EXPECT_EQ(BenchTimeOfAByte(), 8u * 3);
}

} // namespace

namespace {

// The log lists what the chips would have rejected, says how many older
// entries went, and takes the analyser to an entry's moment when clicked.
TEST_F(BenchWindow, TheLogListsEntriesAndTakesTheAnalyserToTheOneClicked)
{
    Bench->Refresh();
    EXPECT_EQ(Bench->lstBenchLog->count(), 0);
    EXPECT_EQ(Bench->labLogDropped->text(), "Nothing a real chip would reject or lose.");

    for (int I = 0; I < int(TBenchLog::DefaultCapacity) + 2; ++I)
        Sim.Log.Add(uint64_t(I + 1) * 1'000'000, "Flash", "page program ignored, write not enabled");
    Bench->Refresh();
    ASSERT_EQ(Bench->lstBenchLog->count(), int(TBenchLog::DefaultCapacity));
    EXPECT_EQ(Bench->lstBenchLog->item(0)->text(), "3.000 ms  Flash: page program ignored, write not enabled");
    EXPECT_EQ(Bench->labLogDropped->text(), "2 older entries dropped");

    EXPECT_EQ(Bench->Lower->tabText(1), "Bench Log (1000)");
    Bench->Lower->setCurrentIndex(1);
    Bench->Analyser->chkFollow->setChecked(true);
    QListWidgetItem* Entry = Bench->lstBenchLog->item(10);
    QTest::mouseClick(
        Bench->lstBenchLog->viewport(), Qt::LeftButton, {}, Bench->lstBenchLog->visualItemRect(Entry).center());
    EXPECT_EQ(Bench->Lower->currentWidget(), Bench->Analyser);
    EXPECT_FALSE(Bench->Analyser->chkFollow->isChecked());
    const uint64_t End = Bench->Analyser->Waves->EndNs;
    const uint64_t Span = Bench->Analyser->Waves->SpanNs();
    EXPECT_TRUE(End - Span < 13'000'000u && 13'000'000u <= End) << "13 ms is in view";

    Bench->btnClearLog->click();
    EXPECT_EQ(Bench->lstBenchLog->count(), 0);
}

TEST_F(BenchWindow, TheCrystalChoiceAndPowerCycleReachTheDevices)
{
    EXPECT_EQ(Bench->cmbCrystal->currentText(), "24.576 MHz");
    Bench->cmbCrystal->setCurrentIndex(0);
    EXPECT_EQ(Sim.Decoder.CrystalHz(), 12'288'000u);

    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->Button1->click(); // Init LCD Display
    ASSERT_TRUE(Sim.Lcd.ResetSincePowerOn());
    Bench->btnPowerCycle->click();
    EXPECT_FALSE(Sim.Lcd.ResetSincePowerOn());
    EXPECT_EQ(Sim.Decoder.CrystalHz(), 12'288'000u) << "the board keeps its crystal";
}

} // namespace

// Each display on the list hangs its controller's common module; the panel
// set beside the glass makes a new module, and one the controller cannot
// have is refused with the module as it was.
TEST_F(BenchWindow, TheDisplaysOnTheDeviceListAndTheirPanel)
{
    Bench->cmbDevice->setCurrentText("SH1106 OLED");
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Display);
    EXPECT_EQ(Sim.Display().Controller(), TDisplayController::Sh1106);
    Bench->Refresh();
    EXPECT_EQ(Bench->labPlugged->text(), "SH1106 128x64+2+0");
    EXPECT_FALSE(Bench->Analyser->Waves->CommandName) << "an OLED's parameters travel as commands: no names";
    Bench->cmbDevice->setCurrentText("ST7789 TFT");
    Bench->Refresh();
    EXPECT_EQ(Bench->edtPanel->text(), "240x240");
    ASSERT_TRUE(Bench->Analyser->Waves->CommandName);
    EXPECT_STREQ(Bench->Analyser->Waves->CommandName(0x2A), "CASET");
    EXPECT_EQ(Bench->Analyser->Waves->CommandName(0xB2), nullptr);
    Bench->edtPanel->setText("135x240+52+40");
    emit Bench->edtPanel->editingFinished();
    EXPECT_EQ(Sim.Display().Panel(), (TDisplayPanel{135, 240, 52, 40}));
    TDialogAnswers Answers;
    Bench->edtPanel->setText("241x240");
    emit Bench->edtPanel->editingFinished();
    EXPECT_EQ(Sim.Display().Panel(), (TDisplayPanel{135, 240, 52, 40}));
    EXPECT_EQ(Bench->edtPanel->text(), "135x240+52+40");
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_EQ(Answers.Boxes[0].Text, "The panel 241x240 does not fit the ST7789's RAM of 240 x 320.");
}

// A TFT's glass is shown whole, not cut at its top and bottom, beside the
// main window on a 1366 x 768 screen and at 1920 x 1080; a window too small
// for it scrolls to it instead.
TEST_F(BenchWindow, ATallGlassIsShownWholeOrScrolledNeverCut)
{
    auto* Area = Bench->findChild<QScrollArea*>();
    ASSERT_NE(Area, nullptr);
    const QSize Title(0, 30);
    const QSize Wanted = Bench->size();
    const auto GlassShown = [this] {
        const QSize Glass = TDisplayPanelView::Glass(Sim.Display(), 1).size();
        const QWidget* View = Bench->DisplayView;
        const QRect Place(QPoint((View->width() - Glass.width()) / 2, (View->height() - Glass.height()) / 2), Glass);
        return View->visibleRegion().boundingRect().contains(Place);
    };
    for (const QSize Screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(Screen.width());
        const TWindowPlaces Places = PlaceWindows(
            {QPoint(0, 0), Screen}, Window->size() + Title, Wanted + Title, Bench->minimumSizeHint() + Title);
        Bench->resize(Places.Bench.size() - Title);
        Bench->show();
        for (const char* Device : {"SSD1306 OLED", "ILI9341 TFT"}) {
            SCOPED_TRACE(Device);
            Bench->cmbDevice->setCurrentText(Device);
            QCoreApplication::processEvents();
            Bench->Refresh();
            QCoreApplication::processEvents();
            EXPECT_TRUE(GlassShown()) << "the glass is cut";
            EXPECT_EQ(Area->verticalScrollBar()->maximum(), 0) << "the glass scrolls on a screen it fits";
        }
    }
    Bench->resize(Bench->minimumSizeHint());
    QCoreApplication::processEvents();
    EXPECT_FALSE(GlassShown());
    EXPECT_GE(Bench->DisplayView->height(), 320) << "the glass is squeezed";
    EXPECT_GT(Area->verticalScrollBar()->maximum(), 0) << "a window too small for the glass does not scroll";
}

// A VS1003 or VS1053b plugged shows its board's 12.288 MHz, which cannot be
// chosen otherwise; the VS1001's board keeps the crystal chosen for it.
TEST_F(BenchWindow, TheCrystalShownIsThePluggedDecoderBoards)
{
    Bench->cmbDevice->setCurrentText("MP3 decoder");
    Bench->Refresh();
    Bench->cmbCrystal->setCurrentText("24.576 MHz");
    for (const char* Device : {"VS1003 decoder", "VS1053b decoder"}) {
        SCOPED_TRACE(Device);
        Bench->cmbDevice->setCurrentText(Device);
        Bench->Refresh();
        EXPECT_EQ(Bench->cmbCrystal->currentText(), "12.288 MHz");
        EXPECT_FALSE(Bench->cmbCrystal->isEnabled());
        EXPECT_EQ(Sim.Decoder.CrystalHz(), 24'576'000u) << "the VS1001's board changed with the other's";
    }
    for (const char* Device : {"MP3 decoder", "LCD"}) {
        SCOPED_TRACE(Device);
        Bench->cmbDevice->setCurrentText(Device);
        Bench->Refresh();
        EXPECT_EQ(Bench->cmbCrystal->currentText(), "24.576 MHz");
        EXPECT_TRUE(Bench->cmbCrystal->isEnabled());
    }
    Bench->cmbCrystal->setCurrentText("12.288 MHz");
    EXPECT_EQ(Sim.Decoder.CrystalHz(), 12'288'000u);
}

// The VS1053b's boot straps, set in the bench window, are what the chip
// reads at the page's Init: GPIO0 low and GPIO1 high boot it into real-time
// MIDI mode; GPIO0 high looks for a boot EEPROM, finds none and starts the
// decoder. Booted into MIDI, the page's Leave MIDI Mode drives both pins low
// and resets the chip, which leaves it.
TEST_F(BenchWindow, TheBootStrapsSetHereAreReadAtTheChipsNextReset)
{
    const struct {
        bool Gpio0High;
        bool Gpio1High;
        bool Midi;
        bool LooksForEeprom;
    } Cases[] = {{false, false, false, false}, {false, true, true, false}, {true, false, false, true},
        {true, true, false, true}};
    ui->PageControl1->setCurrentWidget(Window->Vs10xxPage);
    Bench->cmbDevice->setCurrentText("VS1053b decoder");
    TVs10xxView& View = *Bench->Vs1053View;
    for (QCheckBox* Strap : {View.chkGpio0High, View.chkGpio1High}) {
        QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Strap);
        ASSERT_NE(Accessible, nullptr);
        EXPECT_EQ(Accessible->text(QAccessible::Name), Strap->text());
    }
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "GPIO0 " << Case.Gpio0High << " GPIO1 " << Case.Gpio1High);
        Sim.Log.Clear();
        if (View.chkGpio0High->isChecked() != Case.Gpio0High)
            View.chkGpio0High->click();
        if (View.chkGpio1High->isChecked() != Case.Gpio1High)
            View.chkGpio1High->click();
        EXPECT_EQ(Sim.Vs1053.Straps().Gpio0High, Case.Gpio0High);
        EXPECT_EQ(Sim.Vs1053.Straps().Gpio1High, Case.Gpio1High);
        Window->Vs10xxPage->btnInit->click();
        Bench->Refresh();
        EXPECT_EQ(Sim.Vs1053.MidiMode(), Case.Midi);
        EXPECT_EQ(View.State->text().startsWith("real-time MIDI mode (GPIO0 low, GPIO1 high at boot)"), Case.Midi)
            << View.State->text().toStdString();
        EXPECT_EQ(Sim.Log.Entries().size(), Case.LooksForEeprom ? 1u : 0u);
        EXPECT_EQ(View.chkGpio0High->isChecked(), Case.Gpio0High) << "the box shows the chip's strap";
    }

    View.chkGpio0High->click();
    ASSERT_FALSE(Sim.Vs1053.Straps().Gpio0High);
    ASSERT_TRUE(Sim.Vs1053.Straps().Gpio1High);
    Window->Vs10xxPage->btnInit->click();
    ASSERT_TRUE(Sim.Vs1053.MidiMode());
    TBusProbe Wire;
    TModelTap Tap(Sim.Vs1053, [&Wire](uint64_t TimeNs, uint8_t, uint8_t After) { Wire.LinesChanged(TimeNs, After); });
    Sim.Bench.Plug(&Tap);
    Window->Vs10xxPage->btnMidiFix->click();
    Sim.Bench.Plug(&Sim.Vs1053);
    // WRAMADDR GPIO_DDR, both pins outputs; WRAMADDR GPIO_ODATA, both low;
    // then SM_RESET with SM_SDINEW.
    EXPECT_EQ(Wire.FrameTexts(),
        (std::vector<std::string>{"CE0 D/C1 02 07 C0 17 CE1", "CE0 D/C1 02 06 00 03 CE1", "CE0 D/C1 02 07 C0 19 CE1",
            "CE0 D/C1 02 06 00 00 CE1", "CE0 D/C1 02 00 08 04 CE1"}));
    EXPECT_FALSE(Sim.Vs1053.MidiMode());
    Bench->Refresh();
    EXPECT_TRUE(View.State->text().startsWith("idle")) << View.State->text().toStdString();
    EXPECT_TRUE(View.chkGpio1High->isChecked()) << "the board's strap stays for the next reset";
}
