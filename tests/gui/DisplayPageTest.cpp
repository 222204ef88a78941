// The Displays page on the bench: what its controls put on the module's
// glass, the module the bench hangs following the page, the frame buffer and
// the glass saved, and a panel the controller cannot have refused.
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
    void Choose(TDisplayController Controller)
    {
        for (size_t I = 0; I < DisplayControllers.size(); ++I)
            if (DisplayControllers[I].Controller == Controller)
                Page->cmbController->setCurrentIndex(int(I));
    }
    void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }

    TDisplayPage* Page = nullptr;
};

TEST_F(DisplayPage, TheBenchHangsTheModuleThePageDrives)
{
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Display);
    Choose(TDisplayController::St7789);
    EXPECT_EQ(Sim.Display().Controller(), TDisplayController::St7789);
    EXPECT_EQ(Page->edtPanel->text(), "240x240");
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
    Page->spnTextScale->setValue(2);
    Page->cmbTextColour->setCurrentText("White");
    Click(Page->btnSendText);
    // The A's crossbar, row 4 of the glyph, at twice the size.
    EXPECT_EQ(Sim.Display().PixelShown(2, 8), 0xFFFFFFu);
    EXPECT_EQ(Sim.Display().PixelShown(2, 6), 0xFF0000u);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0xFF0000u) << "text drawn over the frame buffer";
    Page->chkInverse->setChecked(true);
    EXPECT_EQ(Sim.Display().PixelShown(100, 100), 0x00FFFFu);
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        ADD_FAILURE() << Entry.Text;
}

TEST_F(DisplayPage, ContrastIsTheOledsAlone)
{
    Click(Page->btnInitDisplay);
    Page->cmbFillColour->setCurrentText("White");
    Click(Page->btnFill);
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
    EXPECT_EQ(Glass.size(), QSize(128 * 3 + 8, 64 * 3 + 8));
    EXPECT_TRUE(Answers.Boxes.empty());
}

TEST_F(DisplayPage, APanelTheControllerCannotHaveIsRefusedAndTheModuleStays)
{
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
    QTimer::singleShot(0, Window.get(), [&] {
        Tried = true;
        EXPECT_TRUE(Page->Busy());
        QTabBar* Bar = Window->ui->PageControl1->tabBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(0).center());
        EXPECT_EQ(Window->ui->PageControl1->currentWidget(), static_cast<QWidget*>(Page));
        QCloseEvent Close;
        QCoreApplication::sendEvent(Window.get(), &Close);
        EXPECT_FALSE(Close.isAccepted());
    });
    Page->cmbFillColour->setCurrentText("Blue");
    Click(Page->btnFill);
    EXPECT_TRUE(Tried);
    EXPECT_FALSE(Page->Busy());
    EXPECT_TRUE(Page->isEnabled());
    EXPECT_EQ(Sim.Display().PixelShown(239, 319), 0x0000FFu) << "the frame went out whole";
}

} // namespace
