#include "Main.h"

#include "Accessibility.h"
#include "ConnectHandler.h"
#include "FormAbout.h"
#include "FormFace.h"
#include "FormSchematic.h"
#include "HandlerEdge.h"
#include "Hints.h"
#include "PageGuard.h"
#include "ui_Main.h"

#include "lcd/NokiaGraphicFunctions.h"
#include "port/EngineHost.h"
#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QScreen>
#include <QStatusBar>

namespace {
constexpr int ClientWidth = 585;
constexpr int ClientHeight = 414;
} // namespace

TfrmMain::TfrmMain(TSimulatedBench* Sim, QWidget* Parent)
    : QMainWindow(Parent)
    , ui(std::make_unique<Ui::TfrmMain>())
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

    ApplyFormSettings();
    ConnectShellHandlers();
    ConnectSpiPage();
    ConnectLcdPage();
    ConnectDecoderPage();
    InstallMessagePump([] { QCoreApplication::processEvents(); });
    AssignAccessibleNames(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
    if (HintWatcher)
        qApp->removeEventFilter(HintWatcher);
}

void TfrmMain::ApplyFormSettings()
{
    setFont(FormFace());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ui->StatusBar1->setFixedHeight(ClientHeight - ui->PageControl1->height());
    setFixedSize(ClientWidth, ClientHeight + ui->MainMenu1->sizeHint().height());
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

void TfrmMain::ConnectShellHandlers()
{
    Connect(ui->mnuExit, &QAction::triggered, &TfrmMain::mnuExitClick);
    Connect(ui->mnuSchematics, &QAction::triggered, &TfrmMain::mnuSchematicsClick);
    Connect(ui->mnuBench, &QAction::triggered, &TfrmMain::mnuBenchClick);
    ui->mnuBench->setVisible(false);
    Connect(ui->mnuAbout, &QAction::triggered, &TfrmMain::mnuAboutClick);
    new TPageGuard(ui->PageControl1, [this](int, int) {
        bool AllowChange = true;
        PageControl1Changing(ui->PageControl1, AllowChange);
        return AllowChange;
    });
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
    if (Page == ui->TabSheet1)
        Device = TDevice::SpiFlash;
    else if (Page == ui->TabSheet3)
        Device = TDevice::Lcd;
    else if (Page == ui->TabSheet4)
        Device = TDevice::Decoder;
    Sim->PageShown(Device);
}

void TfrmMain::FormCreate()
{
    if (!OpenPortAccess()) {
        ShowMessage(nullptr, QStringLiteral("Error, Port initialisation failed !"));
        ClosePortAccess();
    }
    CommandList = std::make_unique<TCommandList>();
    HintWatcher = new THintWatcher(this, [this](const QString& Hint) { ApplicationHint(Hint); });
    qApp->installEventFilter(HintWatcher);
    InitFontGrid(ui->Image, 6, 8);
    Stopped = true;
    CursorX = 0;
    CursorY = 0;
    LcdDrawChar(CursorX, CursorY, 2, 0);
}

void TfrmMain::FormDestroy()
{
    ClosePortAccess();
    ClearCommandList();
    CommandList.reset();
}

void TfrmMain::mnuExitClick()
{
    QCoreApplication::quit();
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

void TfrmMain::mnuBenchClick()
{
    if (!frmBench)
        return;
    frmBench->show();
    frmBench->raise();
    frmBench->activateWindow();
}

void TfrmMain::mnuSchematicsClick()
{
    if (frmSchematic)
        frmSchematic->exec();
}

void TfrmMain::mnuAboutClick()
{
    if (frmAbout)
        frmAbout->exec();
}

void TfrmMain::PageControl1Changing(QObject*, bool& AllowChange)
{
    if (ui->PageControl1->currentWidget() == ui->TabSheet4)
        AllowChange = Stopped;
}

void TfrmMain::ApplicationHint(const QString& Hint)
{
    ui->StatusBar1->showMessage(LongHint(Hint));
}

// Closing the window during a playback ends the program only once the
// playback handler has returned.
void TfrmMain::closeEvent(QCloseEvent* Event)
{
    if (Stopped) {
        Event->accept();
        return;
    }
    Event->ignore();
    mnuExitClick();
}
