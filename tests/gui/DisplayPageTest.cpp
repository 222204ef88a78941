// The Displays page on the bench: what its controls put on the module's
// glass, the module the bench hangs following the page, the frame buffer and
// the glass saved, and a panel the controller cannot have refused.
#include "BenchWindow.h"
#include "WindowOnBench.h"

#include "display/page/DisplayPage.h"
#include "widgets/DialogAnswers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class DisplayPage : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Page = Window->DisplayPage;
        Window->ui->PageControl1->setCurrentWidget(Page);
    }
    // A bare controller: listed after the modules.
    void Choose(TDisplayController Controller)
    {
        for (size_t I = 0; I < DisplayControllers.size(); ++I)
            if (DisplayControllers[I].Controller == Controller)
                Page->cmbController->setCurrentIndex(int(DisplayModules.size() + I));
    }
    void Choose(const char* Module)
    {
        Page->cmbController->setCurrentIndex(int(DisplayModuleNamed(Module) - DisplayModules.data()));
    }
    void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
    QString Status() const { return Window->ui->StatusBar1->currentMessage(); }

    TDisplayPage* Page = nullptr;
};

TEST_F(DisplayPage, TheBenchHangsTheModuleThePageDrives)
{
    // Nothing was chosen yet: making the page current in SetUp is enough for the bench to hang a
    // display.
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Display);
    Choose(TDisplayController::St7789);
    EXPECT_EQ(Sim.Display().Controller(), TDisplayController::St7789);
    EXPECT_EQ(Page->edtPanel->text(), "240x240");
    // setText alone does not emit editingFinished, so the signal is emitted by hand, as leaving
    // the field would. The text reads as width, height and the two offsets: 135x240+52+40 becomes
    // {135, 240, 52, 40}.
    Page->edtPanel->setText("135x240+52+40");
    emit Page->edtPanel->editingFinished();
    EXPECT_EQ(Sim.Display().Panel(), (TDisplayPanel{135, 240, 52, 40}));
    EXPECT_EQ(Page->Frame().Width, 135);
    Page->cmbRotation->setCurrentIndex(1);
    EXPECT_EQ(Page->Frame().Width, 240) << "turned a quarter, the frame is landscape";
}

TEST_F(DisplayPage, FillTextAndInverseShowOnTheGlass)
{
    Choose(TDisplayController::Ili9341);
    Click(Page->btnInitDisplay);
    Page->cmbFillColour->setCurrentText("Red");
    Click(Page->btnFill);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0xFF0000u);
    Page->edtText->setText("A");
    // At scale 2 each dot of the glyph covers two by two pixels. Pixel (2, 8) is therefore column
    // 1, row 4, and pixel (2, 6) is column 1, row 3, which lies between the A's legs and keeps the
    // red of the fill.
    Page->spnTextScale->setValue(2);
    Page->cmbTextColour->setCurrentText("White");
    Click(Page->btnSendText);
    // The A's crossbar, row 4 of the glyph, at twice the size.
    EXPECT_EQ(Sim.Display().PixelShown(2, 8), 0xFFFFFFu);
    EXPECT_EQ(Sim.Display().PixelShown(2, 6), 0xFF0000u);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0xFF0000u) << "text drawn over the frame buffer";
    // Inverse takes effect without another fill or send: red 0xFF0000 shows as its complement
    // 0x00FFFF.
    Page->chkInverse->setChecked(true);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0x00FFFFu);
    // The bench must have logged nothing during the whole sequence; each entry found fails the
    // test with its own text.
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << Entry.Text;
}

// The modules come first, a bare controller last; a module chosen hangs
// with its glass (its panel not typed), and what the page draws shows on it
// upright and in its colours in every rotation.
TEST_F(DisplayPage, AModuleShowsThePagesDrawingUprightInItsColours)
{
    ASSERT_EQ(size_t(Page->cmbController->count()), DisplayModules.size() + DisplayControllers.size());
    EXPECT_EQ(Page->cmbController->itemText(0), QString::fromUtf8(DisplayModules[0].Title));
    EXPECT_TRUE(Page->cmbController->itemText(Page->cmbController->count() - 1).endsWith("bare controller"));
    const struct {
        const char* Module;
        int Rotation;
    } Cases[] = {{"ili9341-240x320", 0}, {"ili9341-240x320", 3}, {"st7735-128x160-green", 1},
        {"st7735-128x160-black", 2}, {"st7789-135x240", 3}};
    for (const auto& Case : Cases) {
        const TDisplayModule& Module = *DisplayModuleNamed(Case.Module);
        SCOPED_TRACE(std::string(Case.Module) + " turned " + std::to_string(Case.Rotation * 90));
        Choose(Case.Module);
        Page->cmbRotation->setCurrentIndex(Case.Rotation);
        EXPECT_EQ(Sim.Display().Mount(), Module.Mount);
        EXPECT_EQ(Sim.Display().Panel(), Module.Panel);
        EXPECT_TRUE(Page->edtPanel->isReadOnly());
        Click(Page->btnInitDisplay);
        Page->cmbFillColour->setCurrentText("Red");
        Click(Page->btnFill);
        Page->edtText->setText("A");
        Page->spnTextScale->setValue(2);
        Page->cmbTextColour->setCurrentText("Blue");
        Click(Page->btnSendText);
        // The A's crossbar, row 4 of the glyph at twice the size, near the
        // frame's top left; red beside it.
        const auto Shown = [&](int X, int Y) {
            const int W = Module.Panel.Width, H = Module.Panel.Height;
            switch (Case.Rotation) {
            case 1:
                return Sim.Display().PixelShown(W - 1 - Y, X);
            case 2:
                return Sim.Display().PixelShown(W - 1 - X, H - 1 - Y);
            case 3:
                return Sim.Display().PixelShown(Y, H - 1 - X);
            default:
                return Sim.Display().PixelShown(X, Y);
            }
        };
        EXPECT_EQ(Shown(2, 8), 0x0000FFu);
        EXPECT_EQ(Shown(2, 6), 0xFF0000u);
        EXPECT_EQ(Shown(60, 70), 0xFF0000u);
    }
    Choose(TDisplayController::Ili9341);
    EXPECT_FALSE(Page->edtPanel->isReadOnly());
    EXPECT_EQ(Sim.Display().Mount(), BareMount(TDisplayController::Ili9341));
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << Entry.Text;
}

// The bench window's module list follows what hangs on the display's place
// and chooses a module or the bare controller; the page's choice shows there.
TEST_F(DisplayPage, TheBenchWindowChoosesAModuleOrTheBareController)
{
    TfrmBench Bench(Sim, Session);
    Window->AttachBenchWindow(&Bench);
    Choose("st7735-128x160-green");
    Bench.Refresh();
    EXPECT_EQ(Bench.cmbModule->currentText(), "st7735-128x160-green");
    Bench.cmbModule->setCurrentText("ili9341-240x320");
    emit Bench.cmbModule->activated(Bench.cmbModule->currentIndex());
    EXPECT_EQ(Sim.Display().Controller(), TDisplayController::Ili9341);
    EXPECT_EQ(Sim.Display().Mount(), DisplayModuleNamed("ili9341-240x320")->Mount);
    Bench.cmbModule->setCurrentText("bare controller");
    emit Bench.cmbModule->activated(Bench.cmbModule->currentIndex());
    EXPECT_EQ(Sim.Display().Controller(), TDisplayController::Ili9341);
    EXPECT_EQ(Sim.Display().Mount(), BareMount(TDisplayController::Ili9341));
    Bench.Refresh();
    EXPECT_EQ(Bench.cmbModule->currentText(), "bare controller");
}

TEST_F(DisplayPage, ContrastIsTheOledsAlone)
{
    Click(Page->btnInitDisplay);
    Page->cmbFillColour->setCurrentText("White");
    Click(Page->btnFill);
    // Contrast changes how bright a lit pixel shows, not the frame, so the same white pixel is
    // read before and after, and only the low byte of its colour is compared.
    const uint32_t Before = Sim.Display().PixelShown(0, 0);
    Page->sldContrast->setValue(10);
    EXPECT_LT(Sim.Display().PixelShown(0, 0) & 0xFF, Before & 0xFF);
    Choose(TDisplayController::St7735);
    EXPECT_FALSE(Page->sldContrast->isEnabled());
    EXPECT_FALSE(Page->cmbDither->isEnabled());
    EXPECT_TRUE(Page->cmbPixels->isEnabled());
}

TEST_F(DisplayPage, AFrameAndTheGlassAreSaved)
{
    QTemporaryDir Dir;
    Click(Page->btnInitDisplay);
    Page->edtText->setText("Hi");
    Click(Page->btnSendText);
    TDialogAnswers Answers;
    // The answer is queued before the click, because the click opens the dialog and the save is
    // over when it returns. The file's ending picks the format: .c gives a C array, .bin the raw
    // bytes. Both hold 128 x 64 / 8 = 1024 bytes.
    Answers.SetNextFile(Dir.filePath("frame.c"));
    Click(Page->btnSaveFrame);
    QFile Source(Dir.filePath("frame.c"));
    ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
    const QByteArray Text = Source.readAll();
    EXPECT_TRUE(Text.contains("const uint8_t frame[1024] = {")) << Text.left(200).toStdString();
    Answers.SetNextFile(Dir.filePath("frame.bin"));
    Click(Page->btnSaveFrame);
    EXPECT_EQ(QFileInfo(Dir.filePath("frame.bin")).size(), 1024);
    Answers.SetNextFile(Dir.filePath("glass.png"));
    Click(Page->btnSaveGlass);
    QImage Glass(Dir.filePath("glass.png"));
    // Each pixel of the glass is drawn three by three, with 8 more in each direction: 392 by 200
    // for a 128x64 panel.
    EXPECT_EQ(Glass.size(), QSize(128 * 3 + 8, 64 * 3 + 8));
    EXPECT_TRUE(Answers.Boxes.empty());
}

TEST_F(DisplayPage, APanelTheControllerCannotHaveIsRefusedAndTheModuleStays)
{
    Choose(TDisplayController::Ssd1306);
    TDialogAnswers Answers;
    for (const char* Typed : {"300x64", "128x32+0+3", "twelve", "128x64+2"}) {
        Page->edtPanel->setText(QString::fromLatin1(Typed));
        emit Page->edtPanel->editingFinished();
        EXPECT_EQ(Page->edtPanel->text(), "128x64") << Typed;
        EXPECT_EQ(Sim.Display().Panel(), (TDisplayPanel{128, 64, 0, 0})) << Typed;
    }
    ASSERT_EQ(Answers.Boxes.size(), 4u);
    EXPECT_TRUE(Answers.Boxes[0].Text.startsWith("The panel 300x64 does not fit the SSD1306's RAM of 128 x 64"))
        << Answers.Boxes[0].Text.toStdString();
    EXPECT_TRUE(Answers.Boxes[1].Text.contains("starts inside a page"));
}

// The picture opened saved alone at its own size, inverted; without a
// picture a sprite is refused; a TFT's layouts
// are those of its pixel format.
TEST_F(DisplayPage, ASpriteIsThePictureAloneAndTheLayoutsFollowThePixels)
{
    QTemporaryDir Dir;
    TDialogAnswers Answers;
    Page->chkSprite->setChecked(true);
    Click(Page->btnSaveFrame);
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_EQ(Answers.Boxes[0].Text, "Open a picture first: a sprite is the picture alone.");

    QImage Icon(16, 16, QImage::Format_RGB32);
    Icon.fill(Qt::black);
    Icon.setPixel(0, 0, 0xFFFFFFFF);
    ASSERT_TRUE(Icon.save(Dir.filePath("icon.png")));
    Answers.SetNextFile(Dir.filePath("icon.png"));
    Click(Page->btnOpenPicture);
    Page->cmbLayout->setCurrentText("rows-msb");
    Page->chkInvertColours->setChecked(true);
    Answers.SetNextFile(Dir.filePath("icon.c"));
    Click(Page->btnSaveFrame);
    QFile Source(Dir.filePath("icon.c"));
    ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
    const QByteArray Text = Source.readAll();
    EXPECT_TRUE(Text.startsWith("// 16 x 16 sprite, rows of bits")) << Text.left(200).toStdString();
    EXPECT_TRUE(Text.contains("lit and unlit swapped"));
    EXPECT_TRUE(Text.contains("const uint8_t frame[32] PROGMEM = {\n    0x7F, 0xFF, 0xFF,")) << Text.toStdString();
    EXPECT_EQ(Answers.Boxes.size(), 1u);

    Choose(TDisplayController::St7789);
    QStringList Layouts;
    for (int I = 0; I < Page->cmbLayout->count(); ++I)
        Layouts << Page->cmbLayout->itemText(I);
    EXPECT_EQ(Layouts, QStringList({"rgb565", "rgb565-be"}));
    Page->cmbPixels->setCurrentIndex(1);
    EXPECT_EQ(Page->cmbLayout->count(), 1);
    EXPECT_EQ(Page->cmbLayout->currentText(), "rgb666");
}

TEST_F(DisplayPage, SendingAPictureWithNoneOpenedSaysSo)
{
    TDialogAnswers Answers;
    Click(Page->btnSendPicture);
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_EQ(Answers.Boxes[0].Text, "Open a picture first.");
}

} // namespace

namespace {

// A TFT frame goes out in pieces with the window served between them: the
// page may not be left meanwhile, and closing waits for the frame's end.
TEST_F(DisplayPage, WhileAFrameGoesOutThePageStaysAndClosingWaits)
{
    Choose(TDisplayController::Ili9341);
    Click(Page->btnInitDisplay);
    bool Tried = false;
    // A zero timer fires only when events are served. As the click on Fill returns after the frame
    // is out, the lambda can run during the frame only if the page serves events between its
    // pieces; Tried shows that it ran at all.
    QTimer::singleShot(0, Window.get(), [&] {
        Tried = true;
        EXPECT_TRUE(Page->Busy());
        QTabBar* Bar = Window->ui->PageControl1->tabBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(0).center());
        EXPECT_EQ(Window->ui->PageControl1->currentWidget(), static_cast<QWidget*>(Page));
        // The close event is sent directly rather than through close(), so that the window's
        // answer can be read from the event itself.
        QCloseEvent Close;
        QCoreApplication::sendEvent(Window.get(), &Close);
        EXPECT_FALSE(Close.isAccepted());
    });
    Page->cmbFillColour->setCurrentText("Blue");
    Click(Page->btnFill);
    EXPECT_TRUE(Tried);
    EXPECT_FALSE(Page->Busy());
    EXPECT_TRUE(Page->isEnabled());
    // (239, 319) is the last pixel of the 240x320 panel, so the last piece arrived too, despite
    // the click and the close event in between.
    EXPECT_EQ(Sim.Display().PixelShown(239, 319), 0x0000FFu) << "the frame went out whole";
}

} // namespace

namespace {

// Rotation changed after Init Display: the next frame takes the turn with
// it (the TFTs' MADCTL), landing whole and turned, as the glass shows.
TEST_F(DisplayPage, ARotationChosenAfterInitIsDrawnTurned)
{
    const struct {
        TDisplayController Controller;
        int Rotation;
    } Cases[] = {{TDisplayController::Ili9341, 1}, {TDisplayController::Ili9341, 2}, {TDisplayController::St7735, 3},
        {TDisplayController::Ssd1306, 1}};
    for (const auto& Case : Cases) {
        Choose(Case.Controller);
        Page->cmbRotation->setCurrentIndex(0);
        Click(Page->btnInitDisplay);
        Page->cmbRotation->setCurrentIndex(Case.Rotation);
        Page->cmbFillColour->setCurrentText("Black");
        Page->edtText->setText("A");
        Page->spnTextScale->setValue(2);
        Page->spnTextX->setValue(Page->Frame().Width - 12);
        Page->spnTextY->setValue(Page->Frame().Height - 16);
        Click(Page->btnSendText);
        // The A's first column is its rows 1..6, at twice the size; where
        // its top dot lands for the turn.
        const int W = Page->Setup().Panel.Width, H = Page->Setup().Panel.Height;
        const int X = Page->Frame().Width - 12, Y = Page->Frame().Height - 16 + 2 * 1;
        const std::pair<int, int> Places[4] = {{X, Y}, {W - 1 - Y, X}, {W - 1 - X, H - 1 - Y}, {Y, H - 1 - X}};
        const auto [GX, GY] = Places[Case.Rotation];
        EXPECT_NE(Sim.Display().PixelShown(GX, GY), 0u) << "turned " << Case.Rotation << " on the controller's glass";
        EXPECT_EQ(Status(),
            QStringLiteral("Sent the text to the %1 %2")
                .arg(QLatin1StringView(DisplayControllerFacts(Case.Controller).Title),
                    QString::fromStdString(PanelText(Page->Setup().Panel))));
        for (const TBenchLogEntry& Entry : Sim.Log.Entries())
            ADD_FAILURE() << Entry.Text;
    }
}

// The status line says what Init, the drawings and the saves did.
TEST_F(DisplayPage, TheStatusLineSaysWhatWasDone)
{
    QTemporaryDir Dir;
    TDialogAnswers Answers;
    Page->cmbRotation->setCurrentIndex(2);
    Click(Page->btnInitDisplay);
    EXPECT_EQ(Status(), QStringLiteral("Initialised the SSD1306 128x64, turned 180°"));
    Page->cmbFillColour->setCurrentText("White");
    Click(Page->btnFill);
    EXPECT_EQ(Status(), "Filled the SSD1306 128x64 with white");
    Click(Page->btnClear);
    EXPECT_EQ(Status(), "Cleared the SSD1306 128x64");
    Answers.SetNextFile(Dir.filePath("frame.c"));
    Click(Page->btnSaveFrame);
    EXPECT_EQ(Status(), "Saved the frame as a pages C array to " + Dir.filePath("frame.c"));
    Answers.SetNextFile(Dir.filePath("frame.bin"));
    Click(Page->btnSaveFrame);
    EXPECT_EQ(Status(), "Saved the frame's 1024 bytes as pages to " + Dir.filePath("frame.bin"));
    Answers.SetNextFile(Dir.filePath("glass.png"));
    Click(Page->btnSaveGlass);
    EXPECT_EQ(Status(), "Saved the glass to " + Dir.filePath("glass.png"));
    EXPECT_TRUE(Answers.Boxes.empty());
}

// Text as the libraries' examples draw it: on a frame cleared to the fill
// colour, its lines broken at "\\n", Latin-1's letters drawn.
TEST_F(DisplayPage, TextStartsFromTheFillColourAndBreaksItsLines)
{
    Choose(TDisplayController::Ili9341);
    Click(Page->btnInitDisplay);
    Page->cmbFillColour->setCurrentText("Red");
    Click(Page->btnFill);
    Page->cmbFillColour->setCurrentText("Blue");
    Page->cmbTextColour->setCurrentText("White");
    Page->edtText->setText(QStringLiteral("A\\n\u00C9"));
    Click(Page->btnSendText);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0x0000FFu) << "the frame started in the fill colour";
    EXPECT_EQ(Sim.Display().PixelShown(0, 1), 0xFFFFFFu) << "the A's first column";
    // É on the second line: its E's upright, a row lower for the accent.
    EXPECT_EQ(Sim.Display().PixelShown(0, 8 + 3), 0xFFFFFFu);
    EXPECT_EQ(Sim.Display().PixelShown(8, 1), 0x0000FFu) << "nothing after the A on its line";
}

// A stop signal to the window while a frame goes out ends the frame after
// the piece under way; the status line says how much went, and the next
// frame goes whole.
TEST_F(DisplayPage, AStopSignalEndsAFrameBetweenItsPieces)
{
    Choose(TDisplayController::Ili9341);
    Click(Page->btnInitDisplay);
    Click(Page->btnClear);
    QTimer::singleShot(0, Window.get(), [&] { Window->StopForSignal(); });
    Page->cmbFillColour->setCurrentText("Blue");
    Click(Page->btnFill);
    EXPECT_EQ(Status(),
        "Stopped after 4096 of the frame's 153600 bytes; the rest of the ILI9341 240x320's RAM is as "
        "it was");
    EXPECT_EQ(Sim.Display().PixelShown(0, 0), 0x0000FFu) << "the first piece went";
    EXPECT_EQ(Sim.Display().PixelShown(239, 319), 0u) << "the last did not";
    EXPECT_FALSE(Page->Busy());
    Click(Page->btnFill);
    EXPECT_EQ(Sim.Display().PixelShown(239, 319), 0x0000FFu);
    EXPECT_EQ(Status(), "Filled the ILI9341 240x320 with blue");
}

} // namespace

namespace {

// Pictures at the bounds: one past Qt's own 128 MB read and sent; one past
// ours refused as it is opened, the picture opened before it kept; one that
// no scaling keeps refused as it is sent, nothing sent.
TEST_F(DisplayPage, PicturesAtTheBoundsAreReadOrRefusedInWords)
{
    Click(Page->btnInitDisplay);
    const auto Open = [this](const char* File) {
        TDialogAnswers Answers;
        Answers.SetNextFile(QStringLiteral(KORVANE_FIXTURES "/") + QLatin1String(File));
        Click(Page->btnOpenPicture);
        return Answers.Boxes;
    };
    EXPECT_TRUE(Open("picture-6000x6000.png").empty());
    const QString Opened = Page->labPicture->text();
    EXPECT_TRUE(Opened.endsWith("picture-6000x6000.png (6000 x 6000)")) << Opened.toStdString();
    Click(Page->btnSendPicture);
    EXPECT_TRUE(Status().startsWith("Sent ")) << Status().toStdString();
    EXPECT_NE(Sim.Display().PixelShown(64, 32), 0u) << "a white picture";

    const auto TooLarge = Open("picture-9000x9000-header.png");
    ASSERT_EQ(TooLarge.size(), 1u);
    EXPECT_TRUE(TooLarge[0].Text.contains(
        "its 9000 x 9000 pixels take 309 MiB decoded, more than the 256 MiB a picture may take"))
        << TooLarge[0].Text.toStdString();
    EXPECT_EQ(Page->labPicture->text(), Opened);

    EXPECT_TRUE(Open("picture-30000x1.png").empty());
    Click(Page->btnClear);
    TDialogAnswers Answers;
    Click(Page->btnSendPicture);
    ASSERT_EQ(Answers.Boxes.size(), 1u);
    EXPECT_EQ(Answers.Boxes[0].Text,
        "The picture cannot be sent: a picture of 30000 x 1 pixels becomes 128 x 0 on "
        "the 128 x 64 frame: nothing of it would show.");
    EXPECT_EQ(Status(), "Cleared the SSD1306 128x64") << "nothing sent";
}

} // namespace
