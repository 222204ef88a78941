/*
 * Checks the main window as a whole: its pages, menus and hints, the rule that holds the decoder
 * page during playback, and how start-up and handler errors reach the user. The fixture builds the
 * window on a session over the simulated bench; other tests put a session over a simulated
 * Windows, or over a port that refuses to open. TModalWatcher records the message boxes, so it has
 * to exist before the step that raises one. A window uses its session and the session its port, so
 * the window must go first.
 */
#include "Hints.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "display/page/DisplayPage.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"
#include "ui_SpiPage.h"

#include "decoder/page/DecoderPage.h"
#include "decoder/page/Vs10xxPage.h"
#include "flash/page/FlashPage.h"
#include "lcd/page/LcdPage.h"
#include "spi/page/SpiPage.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/WindowsPortBackend.h"
#include "sim/SimulatedBench.h"
#include "support/SimWin32Api.h"

#include <QAccessible>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window on the simulated bench.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { Window = std::make_unique<TfrmMain>(Session, &Sim); }
    void TearDown() override { Window.reset(); }
    void ShowWindow()
    {
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    // Goes through the tab bar as a user would, so that the page guard has its say;
    // setCurrentIndex() passes it by.
    void ClickTab(int Index)
    {
        QTabBar* Bar = Window->ui->PageControl1->tabBar();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Index).center());
    }
    int Page() const { return Window->ui->PageControl1->currentIndex(); }

    // Declared in order of use: members are destroyed in reverse, so the session does not outlive
    // the bench. TearDown() drops the window earlier still.
    TSimulatedBench Sim;
    TSession Session{Sim.Bench, Sim.Bench.Clock()};
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(MainWindow, ShowsSixPagesWithTheirTitledPanels)
{
    QTabWidget* Pages = Window->ui->PageControl1;
    ASSERT_EQ(Pages->count(), 6);
    EXPECT_EQ(Pages->tabText(0), "SPI");
    EXPECT_EQ(Pages->tabText(1), "Nokia");
    EXPECT_EQ(Pages->tabText(2), "VS1001K");
    EXPECT_EQ(Pages->widget(0), Window->SpiPage);
    EXPECT_EQ(Pages->widget(1), Window->LcdPage);
    EXPECT_EQ(Pages->widget(2), Window->DecoderPage);
    EXPECT_EQ(Pages->tabText(3), "Flash");
    EXPECT_EQ(Pages->widget(3), Window->FlashPage);
    EXPECT_EQ(Pages->tabText(4), "Displays");
    EXPECT_EQ(Pages->widget(4), static_cast<QWidget*>(Window->DisplayPage));
    EXPECT_EQ(Pages->tabText(5), "VS1053");
    EXPECT_EQ(Pages->widget(5), static_cast<QWidget*>(Window->Vs10xxPage));
    EXPECT_EQ(Page(), 0);

    // Panels 141 wide stand 4 apart: 0 + 141 + 4 = 145, then 290, then 435.
    const struct {
        QWidget* Sheet;
        std::vector<std::tuple<QString, int, int>> Panels; // title, x, width
    } Expected[] = {
        {Window->SpiPage,
            {{"SPI Settings", 0, 141}, {"Command Format", 145, 141}, {"Command Set", 290, 141},
                {"Input Data", 435, 141}}},
        {Window->LcdPage, {{"LCD Settings", 0, 141}, {"Font Generator", 145, 141}, {"Graphic Converter", 290, 141}}},
        // Wide enough for the longest stream text.
        {Window->DecoderPage, {{"VS1001 Settings", 0, 141}, {"MP3", 145, 221}}},
    };
    for (const auto& Sheet : Expected) {
        // A QLabel is a QFrame too, so a deep search would count the labels inside the panels as
        // panels.
        const auto Panels = Sheet.Sheet->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(Panels.size(), qsizetype(Sheet.Panels.size()));
        for (size_t I = 0; I < Sheet.Panels.size(); ++I) {
            const QFrame* Panel = Panels[qsizetype(I)];
            // value(0) gives null for a panel without a label, which the next line turns into a
            // failure instead of a crash.
            const auto* Title = Panel->findChildren<QLabel*>().value(0);
            ASSERT_NE(Title, nullptr);
            const auto& [Text, X, Width] = Sheet.Panels[I];
            EXPECT_EQ(Title->text(), Text);
            EXPECT_EQ(Panel->geometry(), QRect(X, 0, Width, 366)) << Title->text().toStdString();
            EXPECT_EQ(Title->y(), 2);
            EXPECT_TRUE(Title->styleSheet().contains("lime"));
        }
    }
}

TEST_F(MainWindow, HasItsCaptionClientAreaMenuAndStatusLine)
{
    EXPECT_EQ(Window->windowTitle(), "Korvane");
    EXPECT_EQ(Window->ui->PageControl1->size(), QSize(585, 395));
    EXPECT_EQ(Window->ui->StatusBar1->height(), 19);
    EXPECT_EQ(Window->width(), 585);
    // 414 is the pages' 395 plus the status line's 19. The menu bar's height depends on the style,
    // so it is taken off.
    EXPECT_EQ(Window->height() - Window->ui->MainMenu1->sizeHint().height(), 414);
    EXPECT_EQ(Window->minimumSize(), Window->size()) << "it starts at its smallest";
    EXPECT_GT(Window->maximumSize().width(), Window->width()) << "it grows with its screen";
    EXPECT_GT(Window->maximumSize().height(), Window->height());

    const auto Texts = [](QMenu* Menu) {
        QStringList List;
        for (QAction* Action : Menu->actions())
            List << (Action->isSeparator() ? "-" : Action->text());
        return List;
    };
    EXPECT_EQ(Texts(Window->ui->MnuFile), (QStringList{"&Open...", "-", "Save", "Save As...", "-", "&Exit"}));
    EXPECT_EQ(Texts(Window->ui->mnuView), (QStringList{"S&chematics...", "&Bench..."}));
    EXPECT_FALSE(Window->ui->mnuBench->isVisible()) << "shown only with a bench window";
    EXPECT_EQ(Texts(Window->ui->mnuHelp), QStringList{"&About..."});
    // Save is hidden yet keeps its Ctrl+S; CtrlSDoesNothing presses it.
    EXPECT_FALSE(Window->ui->mnuSave->isVisible());
    EXPECT_EQ(Window->ui->mnuSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(Window->DecoderPage->Stopped);
}

TEST_F(MainWindow, CtrlSDoesNothing)
{
    ShowWindow();
    const int Before = Page();
    TModalWatcher Boxes;
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Boxes.Seen.empty());
    EXPECT_EQ(Page(), Before);
    EXPECT_TRUE(Window->isVisible());
}

TEST_F(MainWindow, PageGuardHoldsVs1001kExactlyWhilePlaybackRuns)
{
    ShowWindow();
    ClickTab(2);
    ASSERT_EQ(Page(), 2) << "changing to VS1001K is never refused";

    // Set by hand: the guard looks at this flag, so no playback has to run. A click, Ctrl+Tab and
    // the arrow key on the tab bar are then tried, since each is a way off the page.
    Window->DecoderPage->Stopped = false;
    ClickTab(0);
    EXPECT_EQ(Page(), 2);
    ClickTab(1);
    EXPECT_EQ(Page(), 2);
    QTest::keyClick(Window->ui->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Page(), 2);
    QTest::keyClick(Window->ui->PageControl1->tabBar(), Qt::Key_Left);
    EXPECT_EQ(Page(), 2);

    Window->DecoderPage->Stopped = true;
    ClickTab(0);
    EXPECT_EQ(Page(), 0);

    Window->DecoderPage->Stopped = false; // leaving the other pages is always allowed
    ClickTab(1);
    EXPECT_EQ(Page(), 1);
    ClickTab(0);
    EXPECT_EQ(Page(), 0);
    ClickTab(2);
    EXPECT_EQ(Page(), 2);
    // Put back before the window is destroyed, so it does not go down marked as playing.
    Window->DecoderPage->Stopped = true;
}

TEST_F(MainWindow, ChangingHandlerAllowsLeavingVs1001kOnlyWhenStopped)
{
    const struct {
        int From;
        bool Stopped;
        bool Allowed;
    } Cases[] = {{2, true, true}, {2, false, false}, {0, false, true}, {1, false, true}, {0, true, true}};
    for (const auto& Case : Cases) {
        // The third case goes from page 2 to page 0 with Stopped still false. It works because
        // setCurrentIndex() is not held by the guard; if it were, page 2 would stay and the answer
        // would be false where true is expected.
        Window->ui->PageControl1->setCurrentIndex(Case.From);
        Window->DecoderPage->Stopped = Case.Stopped;
        EXPECT_EQ(Window->MayLeavePage(), Case.Allowed) << Case.From << " " << Case.Stopped;
    }
    Window->DecoderPage->Stopped = true;
}

// A hint may have two parts with a bar between: the tooltip shows the first, the status line the
// second. A control without a hint borrows from the nearest parent that has one, and if there is
// none the line is empty.
TEST_F(MainWindow, StatusLineShowsTheLongPartOfTheNearestHint)
{
    ShowWindow();
    const auto StatusAfterMovingOnto = [&](QWidget* Control) {
        QTest::mouseMove(Control, Control->rect().center());
        // The hint arrives through events, so they must run before the message is read.
        QCoreApplication::processEvents();
        return Window->ui->StatusBar1->currentMessage();
    };
    EXPECT_EQ(StatusAfterMovingOnto(Window->SpiPage->ui->btnSendByte), "Send data byte thru SPI from 'Data 1' field");
    EXPECT_EQ(Window->SpiPage->ui->btnSendByte->toolTip(), "Send Data Byte");
    EXPECT_EQ(StatusAfterMovingOnto(Window->SpiPage->ui->radClockItem1), "Default Values")
        << "a control without a hint shows its group's";
    EXPECT_EQ(StatusAfterMovingOnto(Window->SpiPage->ui->Button5), "Insert Data Byte")
        << "a hint without a bar is whole";
    Window->ui->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(StatusAfterMovingOnto(Window->DecoderPage->ui->pnlMP3), "") << "no hint applies";
}

TEST_F(MainWindow, EveryControlHasAnAccessibleName)
{
    // Our controls are all named, by what they show or by what names them;
    // Qt's own parts (unnamed or "qt_...") and the file dialogs name themselves.
    const auto Name = [](QWidget* Control) {
        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Control);
        // No interface counts as no name, so such a control fails the check below.
        return Interface ? Interface->text(QAccessible::Name) : QString();
    };
    for (QWidget* Control : Window->findChildren<QWidget*>()) {
        const QString Object = Control->objectName();
        if (Object.isEmpty() || Object.startsWith("qt_") || Window->dlgOpen->isAncestorOf(Control)
            || Window->dlgSaveAs->isAncestorOf(Control) || Object == "centralwidget" || Object == "StatusBar1"
            || Object == "MainMenu1" || Object == "Label12" || Object == "Label13")
            continue;
        EXPECT_FALSE(Name(Control).trimmed().isEmpty()) << Object.toStdString();
    }
    EXPECT_EQ(Name(Window->DecoderPage), "VS1001K");
    EXPECT_EQ(Name(Window->SpiPage->ui->labInputDataTitle), "Input Data");
    EXPECT_EQ(Name(Window->ui->MnuFile), "File");
    EXPECT_EQ(Name(Window->LcdPage->ui->Panel4), "Graphic Converter") << "a frame is named by its panel";
}

TEST_F(MainWindow, AnErrorRaisedInAHandlerIsShownAndTheWindowStaysUsable)
{
    // A port that was never granted, as on a system that refused access.
    TSimWin32Api System;
    System.Administrator = false;
    TTOKRIN_Driver Driver{System};
    TWindowsPortBackend Refusing{System, Driver};
    TSystemMillisecondClock Clock;
    TSession Refused(Refusing, Clock);
    {
        TModalWatcher StartUp; // the port's refusal is reported at start-up
        // The new window is built first and the fixture's one is destroyed on assignment. The
        // watcher is scoped to this step, so the start-up box does not count in Boxes below.
        Window = std::make_unique<TfrmMain>(Refused);
    }
    ShowWindow();

    TModalWatcher Boxes;
    QTest::mouseClick(Window->SpiPage->ui->btnSendByte, Qt::LeftButton);
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Text, "Privileged instruction");
    // The application's name as set in main(), not the window's caption, which is Korvane.
    EXPECT_EQ(Boxes.Seen[0].Title, "Korvane2");

    ClickTab(1);
    EXPECT_EQ(Page(), 1) << "the window still answers";
    System.Administrator = true;
    // The same session is opened again, so the window needs no rebuilding.
    ASSERT_TRUE(OpenPortAccess(Refused));
    QTest::mouseClick(Window->SpiPage->ui->btnSendByte, Qt::LeftButton);
    EXPECT_EQ(Boxes.Seen.size(), 1u) << "with access the same handler runs";
    // Needed here: the session, driver and system are locals and go at the end of this body,
    // before TearDown() runs. Left to TearDown(), the window would shut down on a dead session.
    Window.reset();
}

// Start-up against a simulated Windows whose driver cannot be installed.
TEST(MainWindowStartUp, PortFailureIsReportedOnceBeforeTheWindowShowsAndCleanedUp)
{
    TSimWin32Api System;
    // This entry is what stands in the way: once the clean-up has removed it, the same system lets
    // the second start below succeed.
    System.Services["tokrin"] = {"C:\\Korvane\\tokrin.sys", true, false}; // left from an earlier run
    TTOKRIN_Driver Driver{System};
    TWindowsPortBackend Backend{System, Driver};
    TSystemMillisecondClock Clock;
    TSession Session(Backend, Clock);

    TModalWatcher Boxes;
    auto Window = std::make_unique<TfrmMain>(Session);
    Window->show();

    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Text, "Error, Port initialisation failed !");
    EXPECT_EQ(Boxes.Seen[0].Title, "Korvane2");
    EXPECT_FALSE(Boxes.Seen[0].MainWindowShowing);
    EXPECT_TRUE(System.Services.empty()) << "the clean-up removed the old service";
    EXPECT_TRUE(Window->DecoderPage->Stopped);

    // Must come before the next make_unique: a plain assignment would build the second window
    // while the first still lived, and the first one's shutdown would then close the session they
    // share.
    Window.reset();
    // The next start succeeds and shutdown gives everything back.
    Window = std::make_unique<TfrmMain>(Session);
    EXPECT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(System.Services.count("tokrin"));
    Window.reset();
    EXPECT_TRUE(System.Services.empty());
    EXPECT_EQ(System.OpenHandleCount(), 0u);
}

// A port that says why it refuses, as the Linux backends do.
class TRefusingPort final : public TPortBackend {
public:
    std::string Describe() const override { return "a test port"; }
    // Refuse() takes the reason and its result makes the start-up fail; the text comes back as the
    // box's detail in the test below.
    bool Open() override { return Refuse("no parallel port named parport7 (/dev/parport7 does not exist)"); }
    bool Close() override { return true; }

protected:
    uint8_t Read(uint16_t) override { throw TPortError(PrivilegedInstructionText); }
    void Write(uint16_t, uint8_t) override { throw TPortError(PrivilegedInstructionText); }
};

TEST(MainWindowStartUp, TheStartUpBoxCarriesThePortsReasonAsItsDetail)
{
    TRefusingPort Port;
    TSystemMillisecondClock Clock;
    TSession Session(Port, Clock);
    TModalWatcher Boxes;
    auto Window = std::make_unique<TfrmMain>(Session);
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    // The headline is the same as with the Windows port; what is particular to this port goes into
    // the detail.
    EXPECT_EQ(Boxes.Seen[0].Text, "Error, Port initialisation failed !");
    EXPECT_EQ(Boxes.Seen[0].Detail, "no parallel port named parport7 (/dev/parport7 does not exist)");
}

// Nothing of a run is process-wide: two windows, each on a session over its
// own bench, work at the same time and each reaches only its own devices.
TEST(TwoSessions, TwoWindowsOnTwoBenchesRunSideBySide)
{
    // Member order matters: the window is destroyed first, then its session, then the bench.
    struct TRun {
        TSimulatedBench Sim;
        TSession Session{Sim.Bench, Sim.Bench.Clock()};
        TfrmMain Window{Session, &Sim};
    };
    TRun A;
    TRun B;
    A.Window.ui->PageControl1->setCurrentWidget(A.Window.LcdPage);
    B.Window.ui->PageControl1->setCurrentWidget(B.Window.DecoderPage);
    A.Window.LcdPage->ui->Button1->click();
    // Taken before B's init, so the difference below leaves out the time B's start-up took.
    const uint64_t BTime = B.Sim.Bench.NowNs();
    B.Window.DecoderPage->ui->btnInitVS1010->click();
    // Comes after B's init, to show that A's session still reaches A's LCD: init left 49 there, so
    // 60 can come from this change alone.
    A.Window.LcdPage->ui->scrVoltage->setValue(60);

    EXPECT_EQ(A.Sim.Lcd.Vop(), 60);
    EXPECT_EQ(B.Sim.Lcd.Vop(), 0) << "B's LCD never saw A's init";
    EXPECT_EQ(B.Sim.Decoder.Register(Vs1001::ClockF), Vs1001::ClockF24576kHz);
    EXPECT_EQ(A.Sim.Decoder.Register(Vs1001::ClockF), 0) << "A's decoder never saw B's init";
    EXPECT_GE(B.Sim.Bench.NowNs() - BTime, 100'000'000u) << "B's 100 ms pause ran on B's clock";
    EXPECT_LT(A.Sim.Bench.NowNs(), 100'000'000u) << "and not on A's";
}

} // namespace
