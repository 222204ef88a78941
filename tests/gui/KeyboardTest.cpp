/*
 * Drives the main window by key presses and checks that focus moves in reading order, that
 * mnemonics do not clash and that the two drawing areas answer keys. The fixture shows and
 * activates the window; a test then picks a page, and TabWay() presses Tab from a given control
 * and returns the controls that got focus, in order. The panel pages are judged by ReadingPlace(),
 * the Flash page by the middles of neighbouring controls. A page must be current before its walk,
 * since a hidden control cannot take focus.
 */
#include "WindowOnBench.h"

#include "flash/page/FlashPage.h"
#include "widgets/HexView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>

namespace {

class Keyboard : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Window->show();
        Window->activateWindow();
        // Key focus follows the active window, so without this wait focusWidget() could be null
        // and a walk would come back empty. A fatal failure in SetUp also keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // Where a control lies as a reader goes: its panel's left edge, then top
    // to bottom, then left to right.
    static std::tuple<int, int, int> ReadingPlace(const QWidget* Control, const QWidget* Page)
    {
        // Climbs to the direct child of Page that holds the control. Control must lie inside Page:
        // from anywhere else the climb would run past the top window to a null parent.
        const QWidget* Panel = Control;
        while (Panel->parentWidget() != Page)
            Panel = Panel->parentWidget();
        // A control directly in a group box is placed by the box, so a radio button counts from
        // the group's corner whichever item is checked. Two neighbours from one group would tie,
        // and the strict comparison in the test would reject them.
        const QWidget* Row
            = qobject_cast<const QGroupBox*>(Control->parentWidget()) ? Control->parentWidget() : Control;
        const QPoint At = Row->mapTo(Page, QPoint(0, 0));
        return {Panel->x(), At.y(), At.x()};
    }

    // The controls Tab visits on a page, from its first one.
    std::vector<QWidget*> TabWay(QWidget* Page, QWidget* First)
    {
        std::vector<QWidget*> Visited;
        First->setFocus(Qt::TabFocusReason);
        // Ends when focus is gone or has left the page. A control seen before ends it too, or a
        // page whose Tab order closes on itself would loop for ever.
        for (QWidget* Now = QApplication::focusWidget(); Now && Page->isAncestorOf(Now);
             Now = QApplication::focusWidget()) {
            if (std::find(Visited.begin(), Visited.end(), Now) != Visited.end())
                break;
            Visited.push_back(Now);
            QTest::keyClick(Now, Qt::Key_Tab);
        }
        return Visited;
    }
};

TEST_F(Keyboard, TabGoesThroughEachPagePanelByPanelTopToBottom)
{
    const struct {
        QWidget* Page;
        QWidget* First;
        std::vector<QWidget*> Reached;
    } Pages[] = {
        {Window->SpiPage, SpiUi->radClockItem0,
            {SpiUi->btnToggleClock, SpiUi->btnInitSPI, SpiUi->cmbDataType, SpiUi->edtData1, SpiUi->lstData,
                SpiUi->edtData4, SpiUi->btnSendDataList, SpiUi->edtCommandName, SpiUi->memDescription,
                SpiUi->btnSendCommand, SpiUi->lstDataOut, SpiUi->btnClear}},
        {Window->LcdPage, LcdUi->Button1,
            {LcdUi->scrContrast, LcdUi->scrVoltage, LcdUi->scrGraphicWidth, LcdUi->Image, LcdUi->Edit1, LcdUi->Button11,
                LcdUi->Button3, LcdUi->Button10, LcdUi->Image2}},
        {Window->DecoderPage, DecoderUi->radCrystalItem1,
            {DecoderUi->btnInitVS1010, DecoderUi->btnSineOff, DecoderUi->btnSendMP3, DecoderUi->chkReadTime,
                DecoderUi->ScrVolLeft, DecoderUi->scrVolRight}},
    };
    for (const auto& Case : Pages) {
        SCOPED_TRACE(Case.Page->objectName().toStdString());
        ui->PageControl1->setCurrentWidget(Case.Page);
        const std::vector<QWidget*> Way = TabWay(Case.Page, Case.First);
        if (qEnvironmentVariableIsSet("KORVANE_DUMP_TABS"))
            for (QWidget* W : Way)
                std::printf("%s\n", qPrintable(W->objectName()));
        // Tuples compare left to right: a control at panel x 0, y 300 comes before one at panel x
        // 145, y 20.
        for (size_t I = 1; I < Way.size(); ++I)
            EXPECT_LT(ReadingPlace(Way[I - 1], Case.Page), ReadingPlace(Way[I], Case.Page))
                << Way[I - 1]->objectName().toStdString() << " before " << Way[I]->objectName().toStdString();
        // Order alone would pass on a walk that stopped early, even on an empty one, so these
        // controls must turn up as well.
        for (QWidget* Control : Case.Reached)
            EXPECT_NE(std::find(Way.begin(), Way.end(), Control), Way.end()) << Control->objectName().toStdString();
    }
}

// The "Flash" page has no panels: Tab reads it row by row, left to right;
// its mnemonics are its own and leave the menu's alone; Esc stops its work.
TEST_F(Keyboard, TheFlashPageIsReadRowByRowAndItsMnemonicsAreItsOwn)
{
    TFlashPage* Page = Window->FlashPage;
    ui->PageControl1->setCurrentWidget(Page);
    Page->btnDetect->click();
    while (Page->Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::vector<QWidget*> Way = TabWay(Page, Page->btnDetect);
    // Controls in one row can differ in height, so their middles are compared, not their tops.
    // Middles 6 pixels apart in y are still one row and must go rightwards; at 7 the second must
    // lie lower.
    const auto Middle = [Page](const QWidget* Control) { return Control->mapTo(Page, Control->rect().center()); };
    for (size_t I = 1; I < Way.size(); ++I) {
        const QPoint Before = Middle(Way[I - 1]);
        const QPoint After = Middle(Way[I]);
        const bool SameRow = std::abs(After.y() - Before.y()) <= 6;
        EXPECT_TRUE(SameRow ? After.x() > Before.x() : After.y() > Before.y())
            << Way[I - 1]->objectName().toStdString() << " before " << Way[I]->objectName().toStdString();
    }
    for (QWidget* Control : std::initializer_list<QWidget*>{Page->btnDetect, Page->btnStatus, Page->btnOpen,
             Page->edtGoTo, Page->edtFind, Page->btnFind, Page->HexView, Page->btnRead, Page->btnAuto, Page->lstLog})
        EXPECT_NE(std::find(Way.begin(), Way.end(), Control), Way.end()) << Control->objectName().toStdString();

    // Menus go in first, so a page text that reuses a menu's letter fails against the menu.
    std::map<int, QString> Taken;
    for (QAction* Menu : ui->MainMenu1->actions())
        Taken[QKeySequence::mnemonic(Menu->text())[0].key()] = Menu->text();
    QStringList Texts;
    for (const QAbstractButton* Button : Page->findChildren<QAbstractButton*>())
        Texts << Button->text();
    for (const QLabel* Label : Page->findChildren<QLabel*>())
        if (Label->buddy())
            Texts << Label->text();
    for (const QString& Text : Texts) {
        const QKeySequence Key = QKeySequence::mnemonic(Text);
        if (Key.isEmpty())
            continue;
        // emplace() keeps an entry already there and returns it, so the message can name both
        // texts.
        const auto [At, New] = Taken.emplace(Key[0].key(), Text);
        EXPECT_TRUE(New) << Text.toStdString() << " and " << At->second.toStdString();
    }
    EXPECT_EQ(Page->btnStop->shortcut(), QKeySequence(Qt::Key_Escape));
}

// The font grid and the LCD preview, which a mouse would draw on, answer the
// arrows and Space as well.
TEST_F(Keyboard, TheFontGridAndThePreviewWorkWithoutAMouse)
{
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->Image->setFocus();
    QTest::keyClick(LcdUi->Image, Qt::Key_Right);
    QTest::keyClick(LcdUi->Image, Qt::Key_Down);
    QTest::keyClick(LcdUi->Image, Qt::Key_Space);
    EXPECT_TRUE(Window->LcdPage->GridCell(1, 1));
    EXPECT_EQ(Lines(LcdUi->ListBox1).value(1), "02") << "the column's byte is computed";
    QTest::keyClick(LcdUi->Image, Qt::Key_Delete);
    EXPECT_FALSE(Window->LcdPage->GridCell(1, 1));

    LcdUi->Image2->setFocus();
    for (int I = 0; I < 11; ++I)
        QTest::keyClick(LcdUi->Image2, Qt::Key_Right);
    EXPECT_EQ(Window->LcdPage->CursorX(), 11);
}

} // namespace
