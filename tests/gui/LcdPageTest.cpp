/*
 * Checks the Nokia page from its controls down to the bytes on the simulated bus. With the probe
 * plugged, a test reads the frames a control sends, as text or byte by byte; with the LCD model
 * plugged, it compares the chip's RAM or the drawn panel with what the page holds. The fixture
 * makes the page current, which plugs the LCD, so a test that wants the probe plugs it afterwards.
 * The picture is 84 by 48 pixels, held as 6 banks of 84 bytes, 504 in all.
 */
#include "LcdPanelView.h"
#include "Main.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/ImageView.h"
#include "widgets/RadioGroup.h"

#include "lcd/NokiaGraphicFunctions.h"
#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class LcdPage : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->LcdPage);
    }

    // Initialised with the probe on the wire, its record emptied.
    void InitialisedWithProbe()
    {
        // The init frames land in the probe as well, so the record is cleared after the click; the
        // tests then count their own frames from zero.
        Sim.Bench.Plug(&Probe);
        LcdUi->Button1->click();
        Probe.Clear();
    }
};

TEST_F(LcdPage, StartsWithTheCursorInTheBufferAndTheFormValues)
{
    EXPECT_EQ(std::vector<uint8_t>(Window->LcdPage->FrameBuffer().begin(), Window->LcdPage->FrameBuffer().begin() + 6),
        (std::vector<uint8_t>{0x1F, 0x1F, 0x3E, 0x7C, 0xC8, 0x00}));
    EXPECT_EQ(Window->LcdPage->CursorX(), 0);
    EXPECT_EQ(LcdUi->scrContrast->value(), 6);
    EXPECT_EQ(LcdUi->labTempControl->text(), "Temp Coeficient : 2");
    EXPECT_EQ(LcdUi->labVoltage->text(), "Vop : 49");
    EXPECT_EQ(ItemIndex(LcdUi->radMode), 1);
    EXPECT_FALSE(LcdUi->Button2->isVisible() || LcdUi->Button13->isVisibleTo(Window.get())
        || LcdUi->Button14->isVisibleTo(Window.get()) || LcdUi->Button15->isVisibleTo(Window.get()));
    EXPECT_EQ(Sim.PluggedDevice(), TSimulatedBench::TDevice::Lcd);
}

TEST_F(LcdPage, InitSendsTheSequenceInOneCommandFrame)
{
    Sim.Bench.Plug(&Probe);
    LcdUi->Button1->click();
    // The form's values are folded in: voltage 49 (0x31) gives 0x80 + 0x31 = B1, temperature 2
    // gives 04 + 2 = 06, contrast 6 gives 10 + 6 = 16, and mode 1 gives 0C.
    EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{"CE0 D/C0 21 B1 06 16 20 0C 80 40 CE1"});
    // Here 0x0C is a pin pattern, bits 2 and 3 of the low five, not the display byte 0C of the
    // frame above.
    EXPECT_EQ(PortIn(Sim.Bench, DataPort) & 0x1F, 0x0C) << "clock low, reset high, chip enable high";
}

TEST_F(LcdPage, InitSendsAgainEveryControlThatHeldAnotherValue)
{
    LcdUi->scrVoltage->setValue(70);
    SetItemIndex(LcdUi->radMode, 3);
    Sim.Bench.Plug(&Probe);
    LcdUi->Button1->click();
    // The init frame carries the start values whatever the controls hold. The controls are then
    // set back, and one whose value changes sends its own frame: mode 3 to 1 gives 0C, voltage 70
    // to 49 gives B1. Controls already at their start value stay silent.
    EXPECT_EQ(Probe.FrameTexts(),
        (std::vector<std::string>{"CE0 D/C0 21 B1 06 16 20 0C 80 40 CE1", "CE0 D/C0 0C CE1", "CE0 D/C0 21 B1 20 CE1"}));
    EXPECT_EQ(LcdUi->labVoltage->text(), "Vop : 49");
}

TEST_F(LcdPage, EachBarSendsItsSettingAndShowsItsPosition)
{
    InitialisedWithProbe();
    const struct {
        QScrollBar* Bar;
        int Position;
        const char* Frame;
        QLabel* Label;
        const char* Text;
    } Cases[] = {
        {LcdUi->scrVoltage, 127, "CE0 D/C0 21 FF 20 CE1", LcdUi->labVoltage, "Vop : 127"},
        {LcdUi->scrVoltage, 0, "CE0 D/C0 21 80 20 CE1", LcdUi->labVoltage, "Vop : 0"},
        {LcdUi->scrTempControl, 3, "CE0 D/C0 21 07 20 CE1", LcdUi->labTempControl, "Temp Coeficient : 3"},
        {LcdUi->scrContrast, 0, "CE0 D/C0 21 10 20 CE1", LcdUi->labContrast, "Contrast : 0"},
        {LcdUi->scrContrast, 7, "CE0 D/C0 21 17 20 CE1", LcdUi->labContrast, "Contrast : 7"},
    };
    // A scroll bar signals only a change of value, so each position must differ from where the bar
    // stands: voltage goes 49, 127, 0 and contrast 6, 0, 7. A repeated position would send no
    // frame.
    for (const auto& Case : Cases) {
        Probe.Clear();
        Case.Bar->setValue(Case.Position);
        EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{Case.Frame}) << Case.Text;
        EXPECT_EQ(Case.Label->text(), Case.Text);
    }
}

TEST_F(LcdPage, EachModeSendsItsDisplayControlByte)
{
    InitialisedWithProbe();
    const char* Expected[] = {"CE0 D/C0 08 CE1", "CE0 D/C0 0C CE1", "CE0 D/C0 09 CE1", "CE0 D/C0 0D CE1"};
    // Item 1 is checked after init, and clicking a checked radio button changes nothing, so it
    // comes last.
    for (int Item : {0, 2, 3, 1}) {
        Probe.Clear();
        LcdUi->radMode->findChildren<QRadioButton*>()[Item]->click();
        EXPECT_EQ(Probe.FrameTexts(), std::vector<std::string>{Expected[Item]}) << Item;
    }
}

TEST_F(LcdPage, ClearSendsZerosThenTheAddressAndLeavesTheBuffer)
{
    InitialisedWithProbe();
    const auto Before = Window->LcdPage->FrameBuffer();
    LcdUi->btnClearDisplay->click();
    ASSERT_EQ(Probe.Frames.size(), 2u);
    EXPECT_EQ(Probe.Frames[0].Bytes.size(), 504u);
    for (const auto& Byte : Probe.Frames[0].Bytes) {
        EXPECT_EQ(Byte.MsbFirst, 0);
        EXPECT_TRUE(Byte.DC);
    }
    EXPECT_EQ(Probe.FrameTexts()[1], "CE0 D/C0 80 40 CE1");
    // The clear reaches the chip and not the buffer, so a later transfer can bring the picture
    // back.
    EXPECT_EQ(Window->LcdPage->FrameBuffer(), Before);
}

TEST_F(LcdPage, TransferSendsTheAddressThenTheBufferAndTheModelHoldsIt)
{
    InitialisedWithProbe();
    LcdUi->Button2->click();
    ASSERT_EQ(Probe.Frames.size(), 2u);
    EXPECT_EQ(Probe.FrameTexts()[0], "CE0 D/C0 80 40 CE1");
    ASSERT_EQ(Probe.Frames[1].Bytes.size(), 504u);
    for (size_t I = 0; I < 504; ++I) {
        EXPECT_EQ(Probe.Frames[1].Bytes[I].MsbFirst, Window->LcdPage->FrameBuffer()[I]) << I;
        EXPECT_TRUE(Probe.Frames[1].Bytes[I].DC);
    }
    EXPECT_TRUE(PortIn(Sim.Bench, DataPort) & (1u << PinDC)) << "D/C stays high";

    // The same on the LCD model: its RAM is the buffer.
    Sim.PageShown(TSimulatedBench::TDevice::Lcd);
    // The first init went to the probe. The LCD model needs its own, since a chip not reset since
    // it was plugged ignores what it is sent.
    LcdUi->Button1->click();
    LcdUi->Button14->click();
    EXPECT_TRUE(std::equal(
        Window->LcdPage->FrameBuffer().begin(), Window->LcdPage->FrameBuffer().end(), Sim.Lcd.Ram().begin()));
    LcdUi->Button13->click();
    EXPECT_TRUE(std::equal(
        Window->LcdPage->FrameBuffer().begin(), Window->LcdPage->FrameBuffer().end(), Sim.Lcd.Ram().begin()));
    LcdUi->btnClearDisplay->click();
    EXPECT_TRUE(std::all_of(Sim.Lcd.Ram().begin(), Sim.Lcd.Ram().end(), [](uint8_t B) { return B == 0; }));
}

TEST_F(LcdPage, ThePreviewCursorMovesAndRepaintsOnlyTheBanksItCovers)
{
    QImage& Preview = LcdUi->Image2->Canvas();
    Preview.fill(Qt::red); // what was never repainted stays red
    Window->LcdPage->MovePreviewCursor(10, 5);
    // Wipes the traces of the first move, so that what follows shows the second move alone.
    Preview.fill(Qt::red);
    Window->LcdPage->MovePreviewCursor(11, 5);
    EXPECT_EQ(Window->LcdPage->CursorX(), 11);
    EXPECT_EQ(Window->LcdPage->FrameBuffer()[0], 0) << "the arrow at (0, 0) went with the first move";
    // Banks 0 and 1, columns 10..16, were repainted; nothing else.
    for (int Y = 0; Y < 48; ++Y)
        for (int X = 0; X < 84; ++X) {
            // The cursor is 6 columns wide and 8 rows high: columns 10..15 before and 11..16 after
            // make 10..16, and rows 5..12 touch banks 0 (rows 0..7) and 1 (rows 8..15).
            const bool Repainted = Y < 16 && X >= 10 && X <= 16;
            EXPECT_EQ(Preview.pixelColor(X, Y) != QColor(Qt::red), Repainted) << X << "," << Y;
        }
    // The arrow's top-left pixels at (11, 5), black in the preview.
    EXPECT_EQ(Preview.pixelColor(11, 5), QColor(Qt::black));
    EXPECT_EQ(Preview.pixelColor(10, 5), QColor(Qt::white));

    Preview.fill(Qt::red);
    // Rows 40..47 are bank 5 alone, and the cursor's columns past 83 are cut off.
    Window->LcdPage->MovePreviewCursor(80, 40);
    for (int Y = 0; Y < 48; ++Y)
        for (int X = 80; X < 84; ++X)
            EXPECT_EQ(Preview.pixelColor(X, Y) != QColor(Qt::red), Y >= 40) << X << "," << Y;

    Window->LcdPage->MovePreviewCursor(200, -30); // dragged outside: held on the edge
    EXPECT_EQ(Window->LcdPage->CursorX(), 83);
    EXPECT_EQ(Window->LcdPage->CursorY(), 0);
}

TEST_F(LcdPage, Button15ShowsTheRaisedThenThePressedButtonAndSendsNothing)
{
    Sim.Bench.Plug(&Probe);
    LcdUi->Button15->click();
    const QImage Raised = LcdUi->Image2->Canvas().copy();
    EXPECT_EQ(Raised.pixelColor(30, 5), QColor(Qt::black)) << "the raised button's shadow";
    LcdUi->Button15->click();
    const QImage Pressed = LcdUi->Image2->Canvas().copy();
    EXPECT_EQ(Pressed.pixelColor(30, 5), QColor(Qt::white));
    EXPECT_EQ(Pressed.pixelColor(1, 5), QColor(Qt::black));
    EXPECT_TRUE(Probe.Changes.empty());
}

} // namespace

namespace {

// The bench's view of the module shows what the panel shows, enlarged.
TEST_F(LcdPage, ThePanelViewShowsTheModelAsThePanelWould)
{
    Sim.PageShown(TSimulatedBench::TDevice::Lcd);
    TLcdPanelView View(Sim.Lcd);
    View.resize(View.sizeHint());
    const auto Dark = [&View](int X, int Y) {
        const QImage Shot = View.grab().toImage();
        // Skips a border of 4 and samples 1 pixel inside the enlarged dot, off its edge. Each call
        // grabs the view anew, so it sees the state at that moment.
        const QColor C = Shot.pixelColor(4 + X * TLcdPanelView::Scale + 1, 4 + Y * TLcdPanelView::Scale + 1);
        return C.lightness() < 100;
    };
    EXPECT_FALSE(Dark(0, 0)) << "powered down after reset";
    LcdUi->Button1->click();
    LcdUi->Button2->click(); // the raised button: its top-left corner is set
    EXPECT_TRUE(Dark(0, 0));
    EXPECT_FALSE(Dark(40, 40));
    LcdUi->radModeItem3->click(); // inverse video
    EXPECT_FALSE(Dark(0, 0));
    EXPECT_TRUE(Dark(40, 40));
}

} // namespace
