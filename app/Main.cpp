#include "Main.h"

#include "Accessibility.h"
#include "DisplayPanelView.h"
#include "FormAbout.h"
#include "FormSchematic.h"
#include "Hints.h"
#include "PageGuard.h"
#include "PortMenu.h"
#include "ui_Main.h"

#include "decoder/page/DecoderPage.h"
#include "decoder/page/Vs10xxPage.h"
#include "display/page/DisplayPage.h"
#include "flash/page/FlashPage.h"
#include "lcd/page/LcdPage.h"
#include "sim/SimulatedBench.h"
#include "spi/page/SpiPage.h"
#include "widgets/DialogAnswers.h"
#include "widgets/FormFace.h"
#include "widgets/HandlerEdge.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdio>

namespace {
constexpr int ClientWidth = 585;
constexpr int ClientHeight = 414;
} // namespace

TfrmMain::TfrmMain(TSession& Session, TSimulatedBench* Sim, QWidget* Parent)
    : QMainWindow(Parent)
    , ui(std::make_unique<Ui::TfrmMain>())
    , Session(Session)
    , Sim(Sim)
{
    ui->setupUi(this);
    dlgOpen = new QFileDialog(this);
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen->setFileMode(QFileDialog::ExistingFile);
    dlgOpen->setDefaultSuffix(QStringLiteral("cms"));
    dlgOpen->setNameFilter(QStringLiteral("Command Set (*.cms)"));
    dlgSaveAs = new QFileDialog(this);
    dlgSaveAs->setObjectName(QStringLiteral("dlgSaveAs"));
    dlgSaveAs->setAcceptMode(QFileDialog::AcceptSave);
    dlgSaveAs->setFileMode(QFileDialog::AnyFile);

    AddPages();
    ApplyFormSettings();
    ConnectMenu();
    Session.SetMessagePump([] { QCoreApplication::processEvents(); });
    AssignAccessibleNames(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    Session.SetMessagePump(nullptr);
    if (HintWatcher)
        qApp->removeEventFilter(HintWatcher);
}

void TfrmMain::AddPages()
{
    const TFileDialogs Dialogs{dlgOpen, dlgSaveAs};
    SpiPage = new TSpiPage(Session, Dialogs);
    LcdPage = new TLcdPage(Session, Dialogs);
    DecoderPage = new TDecoderPage(Session, Dialogs);
    Vs10xxPage = new TVs10xxPage(Session, Dialogs);
    FlashPage = new TFlashPage(Session, Dialogs);
    DisplayPage = new TDisplayPage(Session, Dialogs);
    ui->PageControl1->addTab(SpiPage, QStringLiteral("SPI"));
    ui->PageControl1->addTab(LcdPage, QStringLiteral("Nokia"));
    ui->PageControl1->addTab(DecoderPage, QStringLiteral("VS1001K"));
    ui->PageControl1->addTab(FlashPage, QStringLiteral("Flash"));
    ui->PageControl1->addTab(DisplayPage, QStringLiteral("Displays"));
    ui->PageControl1->addTab(Vs10xxPage, QStringLiteral("VS1053"));
    if (Sim) {
        // The bench hangs the module the page drives, and its glass is the page's to save.
        const auto Hang
            = [this](const TDisplaySetup& Setup) { Sim->ChooseDisplay(Setup.Controller, Setup.Panel, Setup.Mount); };
        Hang(DisplayPage->Setup());
        connect(DisplayPage, &TDisplayPage::ModuleChosen, this, Hang);
        DisplayPage->SetGlassSource([this] { return TDisplayPanelView::Glass(Sim->Display(), 3); });
    }
    ui->PageControl1->setCurrentIndex(0);
    connect(SpiPage, &TSpiPage::CommandSetOpened, this, [this](const QString& FileName) {
        setWindowTitle(QStringLiteral("%1 - %2").arg(QLatin1String(ApplicationTitle), FileName));
    });
    // The bench's own views keep off it while the page's work drives it.
    connect(FlashPage, &TFlashPage::Working, this, [this](bool On) {
        if (Sim)
            Sim->Lend(On);
        // Asked to close while the page worked: now it has stopped, and said
        // what it left.
        if (!On && ClosingAfterFlashWork)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    connect(DecoderPage, &TDecoderPage::StatusText, ui->StatusBar1,
        [this](const QString& Text) { ui->StatusBar1->showMessage(Text); });
    connect(Vs10xxPage, &TVs10xxPage::StatusText, ui->StatusBar1,
        [this](const QString& Text) { ui->StatusBar1->showMessage(Text); });
    connect(DisplayPage, &TDisplayPage::StatusText, ui->StatusBar1,
        [this](const QString& Text) { ui->StatusBar1->showMessage(Text); });
    // The bench hangs the chip the page drives.
    connect(Vs10xxPage, &TVs10xxPage::ChipChosen, this, [this] { PageShown(ui->PageControl1->currentIndex()); });
}

void TfrmMain::SetPortName(const QString& Name)
{
    PortName = Name;
}

void TfrmMain::ApplyFormSettings()
{
    setFont(FormFace());
    ui->StatusBar1->setFixedHeight(ClientHeight - ui->PageControl1->height());
    labPort = new QLabel(QStringLiteral("Port: %1").arg(QString::fromStdString(Session.Port().Describe())));
    labPort->setObjectName(QStringLiteral("labPort"));
    ui->StatusBar1->addPermanentWidget(labPort);
    // The pages grow with the window; the first three keep their layout at
    // its top left, the Flash page's buffer and log take the room.
    auto* Client = new QVBoxLayout(ui->centralwidget);
    Client->setContentsMargins(0, 0, 0, 0);
    Client->addWidget(ui->PageControl1);
    setMinimumSize(ClientWidth, ClientHeight + ui->MainMenu1->sizeHint().height());
    resize(minimumSize());
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

void TfrmMain::ConnectMenu()
{
    const auto OnTrigger = [this](QAction* Action, auto Handler) {
        connect(Action, &QAction::triggered, this, HandlerEdge(this, Handler));
    };
    // On the Flash page, File's Open and Save act on its buffer.
    OnTrigger(ui->mnuOpen, [this] {
        if (ui->PageControl1->currentWidget() == FlashPage)
            FlashPage->btnOpenClick();
        else
            SpiPage->OpenCommandSet();
    });
    OnTrigger(ui->mnuSaveAs, [this] {
        if (ui->PageControl1->currentWidget() == FlashPage)
            FlashPage->btnSaveClick();
        else
            SpiPage->SaveCommandSetAs();
    });
    OnTrigger(ui->mnuExit, [this] { close(); });
    OnTrigger(ui->mnuSchematics, [this] { ShowSchematic(); });
    OnTrigger(ui->mnuBench, [this] { ShowBenchWindow(); });
    ui->mnuBench->setVisible(false);
    OnTrigger(ui->mnuAbout, [this] { ShowAbout(); });
    // Listed afresh as the menu opens; no port is changed while a file plays.
    connect(ui->mnuPort, &QMenu::aboutToShow, this, [this] {
        FillPortMenu(*ui->mnuPort, PortName, [this](const QString& Name) { emit PortChosen(Name); });
        for (QAction* Choice : ui->mnuPort->actions())
            Choice->setEnabled(
                Choice->isEnabled() && DecoderPage->Stopped && !Vs10xxPage->Busy() && !FlashPage->Busy());
    });
    new TPageGuard(ui->PageControl1, [this](int, int) { return MayLeavePage(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int Index) { PageShown(Index); });
    PageShown(ui->PageControl1->currentIndex());
}

// On the bench, the device of the page shown hangs on the port.
void TfrmMain::PageShown(int Index)
{
    if (!Sim)
        return;
    const QWidget* Page = ui->PageControl1->widget(Index);
    using TDevice = TSimulatedBench::TDevice;
    TDevice Device = TDevice::None;
    if (Page == SpiPage || Page == FlashPage)
        Device = TDevice::SpiFlash;
    else if (Page == LcdPage)
        Device = TDevice::Lcd;
    else if (Page == DecoderPage)
        Device = TDevice::Decoder;
    else if (Page == Vs10xxPage)
        Device = TSimulatedBench::DeviceOf(Vs10xxPage->Chip());
    else if (Page == DisplayPage)
        Device = TDevice::Display;
    Sim->PageShown(Device);
}

// The pages made their own start-up steps (command list, font grid, preview
// cursor, player stopped) when they were built.
void TfrmMain::FormCreate()
{
    if (!OpenPortAccess(Session)) {
        const std::string& Why = Session.Port().OpenFailure();
        if (!Why.empty())
            std::fprintf(stderr, "korvane: %s\n", Why.c_str());
        labPort->setText(
            QStringLiteral("Port: %1 (not opened)").arg(QString::fromStdString(Session.Port().Describe())));
        ShowMessage(nullptr, QStringLiteral("Error, Port initialisation failed !"), QString::fromLocal8Bit(Why));
        ClosePortAccess(Session);
    }
    HintWatcher = new THintWatcher(this, [this](const QString& Hint) { ShowHint(Hint); });
    qApp->installEventFilter(HintWatcher);
}

void TfrmMain::FormDestroy()
{
    FlashPage->StopAndWait();
    ClosePortAccess(Session);
    SpiPage->ClearCommandList();
}

void TfrmMain::AttachDialogs(TfrmAbout* About, TfrmSchematic* Schematic)
{
    frmAbout = About;
    frmSchematic = Schematic;
}

void TfrmMain::AttachBenchWindow(QWidget* Bench)
{
    frmBench = Bench;
    ui->mnuBench->setVisible(Bench != nullptr);
}

void TfrmMain::ShowBenchWindow()
{
    if (!frmBench)
        return;
    frmBench->show();
    frmBench->raise();
    frmBench->activateWindow();
}

void TfrmMain::ShowSchematic()
{
    if (frmSchematic)
        ExecModal(*frmSchematic);
}

void TfrmMain::ShowAbout()
{
    if (frmAbout)
        ExecModal(*frmAbout);
}

bool TfrmMain::MayLeavePage() const
{
    const QWidget* Shown = ui->PageControl1->currentWidget();
    return (Shown != DecoderPage || DecoderPage->Stopped) && (Shown != FlashPage || !FlashPage->Busy())
        && (Shown != DisplayPage || !DisplayPage->Busy()) && (Shown != Vs10xxPage || !Vs10xxPage->Busy());
}

void TfrmMain::StopForSignal()
{
    DecoderPage->Stopped = true;
    Vs10xxPage->Stop();
    DisplayPage->Stop();
    SignalledToStop = true;
}

void TfrmMain::ShowHint(const QString& Hint)
{
    ui->StatusBar1->showMessage(LongHint(Hint));
}

void TfrmMain::OfferFlashRecovery()
{
    const std::string Left = FlashPage->RecoveryLeft();
    if (Left.empty())
        return;
    ui->PageControl1->setCurrentWidget(FlashPage);
    HandlerEdge(this, [this, Left] { FlashPage->OfferToPutBack(Left); })();
}

// Closing the window during a playback or a display's frame ends the program
// only once that handler has returned; during the Flash page's work, once it is
// asked, stopped and ended, the window showing until then.
void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (FlashPage->Busy()) {
        Event->ignore();
        if (ClosingAfterFlashWork)
            return;
        if (!SignalledToStop
            && !AskToGoOn(this,
                QStringLiteral("The Flash page is still working on the chip. Stop it and quit?\n\nThe work stops "
                               "after the chip operation under way; what it leaves is said on the page's log, and "
                               "what a write's erases took is kept to put back at the next start.")))
            return;
        ClosingAfterFlashWork = true;
        FlashPage->StopBeforeClosing();
        return;
    }
    if (DecoderPage->Stopped && !DisplayPage->Busy() && !Vs10xxPage->Busy()) {
        Event->accept();
        return;
    }
    Event->ignore();
    Vs10xxPage->Stop();
    QCoreApplication::quit();
}
