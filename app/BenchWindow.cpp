#include "BenchWindow.h"

#include "CaptureOnBench.h"

#include "DecoderView.h"
#include "DisplayPanelView.h"
#include "FlashView.h"
#include "KorvaneIcon.h"
#include "LcdPanelView.h"
#include "LogicAnalyserView.h"
#include "Vs10xxView.h"
#include "WaveView.h"
#include "widgets/FileChoice.h"
#include "widgets/HandlerEdge.h"

#include "capture/SigrokCapture.h"
#include "capture/VcdReader.h"
#include "capture/VcdWriter.h"
#include "display/DisplayCommandNames.h"
#include "port/Session.h"
#include "sim/BenchCrystals.h"
#include "sim/SimulatedBench.h"

#include "files/FileError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {
using TDevice = TSimulatedBench::TDevice;

// The choices of the device list, "automatic" first; the small displays
// each with their controller.
const struct {
    const char* Text;
    std::optional<TDevice> Pin;
    std::optional<TDisplayController> Controller;
} DeviceChoices[] = {
    {"Automatic (by page)", std::nullopt, std::nullopt},
    {"Nothing", TDevice::None, std::nullopt},
    {"SPI flash", TDevice::SpiFlash, std::nullopt},
    {"LCD", TDevice::Lcd, std::nullopt},
    {"MP3 decoder", TDevice::Decoder, std::nullopt},
    {"VS1003 decoder", TDevice::Vs1003, std::nullopt},
    {"VS1053b decoder", TDevice::Vs1053, std::nullopt},
    {"SSD1306 OLED", TDevice::Display, TDisplayController::Ssd1306},
    {"SH1106 OLED", TDevice::Display, TDisplayController::Sh1106},
    {"ST7735 TFT", TDevice::Display, TDisplayController::St7735},
    {"ST7789 TFT", TDevice::Display, TDisplayController::St7789},
    {"ILI9341 TFT", TDevice::Display, TDisplayController::Ili9341},
};

QString DeviceName(const TSimulatedBench& Sim, TDevice Device)
{
    if (Device == TDevice::Display)
        return QStringLiteral("%1 %2").arg(
            QLatin1StringView(Sim.Display().Title()), QString::fromStdString(PanelText(Sim.Display().Panel())));
    for (const auto& Choice : DeviceChoices)
        if (Choice.Pin == Device)
            return QString::fromLatin1(Choice.Text);
    return {};
}

static_assert(Vs10xxBoardCrystal.Hz == TVs10xx::BoardCrystalHz);
const QString Vs1001CrystalTip
    = QStringLiteral("The crystal on the decoder's board; Init VS1001 must be told the same");

int CrystalIndex(uint32_t Hz)
{
    for (size_t Index = 0; Index < BenchCrystals.size(); ++Index)
        if (BenchCrystals[Index].Hz == Hz)
            return static_cast<int>(Index);
    return -1;
}

const QString VcdFilter = QStringLiteral("Value Change Dump (*.vcd)");
const QString CaptureFilters
    = QStringLiteral("Captures (*.vcd *.sr);;Value Change Dump (*.vcd);;sigrok session (*.sr)");
} // namespace

TfrmBench::TfrmBench(TSimulatedBench& Sim, TSession& Session, QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , Sim(Sim)
    , Session(Session)
{
    setWindowTitle(QStringLiteral("Bench"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QIcon(QPixmap::fromImage(KorvaneIcon(32))));
    dlgOpen = new QFileDialog(this);
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen->setFileMode(QFileDialog::ExistingFile);
    dlgSave = new QFileDialog(this);
    dlgSave->setAcceptMode(QFileDialog::AcceptSave);

    auto* Nothing = new QLabel(QStringLiteral("Nothing is plugged: SO and DREQ read high."));
    Nothing->setAlignment(Qt::AlignCenter);
    FlashView = new TFlashView(Sim.Flash, Sim.Bench, dlgOpen, dlgSave);
    LcdView = new TLcdPanelView(Sim.Lcd);
    auto* LcdPage = new QWidget;
    auto* LcdLayout = new QHBoxLayout(LcdPage);
    LcdLayout->addStretch();
    LcdLayout->addWidget(LcdView);
    LcdLayout->addStretch();
    DecoderView = new TDecoderView(Sim.Decoder);
    DisplayView = new TDisplayPanelView(Sim);
    edtPanel = new QLineEdit;
    edtPanel->setToolTip(QStringLiteral("The display module's glass: WxH pixels from column X, row Y of its "
                                        "controller's RAM (WxH+X+Y)"));
    // The module's panel is set beside its glass, not below it: a tall
    // glass needs all the height.
    auto* DisplayPage = new QWidget;
    auto* DisplayLayout = new QHBoxLayout(DisplayPage);
    DisplayLayout->setContentsMargins(0, 0, 0, 0);
    DisplayLayout->addWidget(DisplayView, 1);
    // The modules as sold, then the controller bare with its panel typed.
    cmbModule = new QComboBox;
    for (const TDisplayModule& Module : DisplayModules)
        cmbModule->addItem(QString::fromLatin1(Module.Name));
    cmbModule->addItem(QStringLiteral("bare controller"));
    cmbModule->setToolTip(QStringLiteral("The module on the display's place, its glass as the real board shows it"));
    auto* PanelColumn = new QVBoxLayout;
    auto* ModuleLabel = new QLabel(QStringLiteral("Module"));
    ModuleLabel->setBuddy(cmbModule);
    PanelColumn->addWidget(ModuleLabel);
    PanelColumn->addWidget(cmbModule);
    auto* PanelLabel = new QLabel(QStringLiteral("Panel"));
    PanelLabel->setBuddy(edtPanel);
    PanelColumn->addWidget(PanelLabel);
    PanelColumn->addWidget(edtPanel);
    PanelColumn->addStretch();
    DisplayLayout->addLayout(PanelColumn);
    Views = new QStackedWidget;
    Vs1003View = new TVs10xxView(Sim.Vs1003);
    Vs1053View = new TVs10xxView(Sim.Vs1053);
    // In the order of the devices.
    for (QWidget* View :
        {static_cast<QWidget*>(Nothing), static_cast<QWidget*>(FlashView), LcdPage, static_cast<QWidget*>(DecoderView),
            DisplayPage, static_cast<QWidget*>(Vs1003View), static_cast<QWidget*>(Vs1053View)})
        Views->addWidget(View);

    Analyser = new TLogicAnalyserView(Sim.Bench);
    auto* Top = new QWidget;
    auto* TopLayout = new QHBoxLayout(Top);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    TopLayout->addWidget(MakeSettings());
    // On a small screen the window is narrower than a device view: it scrolls.
    ViewArea = new QScrollArea;
    ViewArea->setWidget(Views);
    ViewArea->setWidgetResizable(true);
    ViewArea->setFrameShape(QFrame::NoFrame);
    ViewArea->setAccessibleName(QStringLiteral("Plugged Device"));
    TopLayout->addWidget(ViewArea, 1);
    Split = new QSplitter(Qt::Vertical);
    Split->addWidget(Top);
    // The log shares the analyser's place: an entry clicked shows its moment there.
    Lower = new QTabWidget;
    Lower->setAccessibleName(QStringLiteral("Logic Analyser and Bench Log"));
    Lower->addTab(Analyser, QStringLiteral("Logic Analyser"));
    Lower->addTab(MakeLog(), QStringLiteral("Bench Log"));
    Split->addWidget(Lower);
    Split->setStretchFactor(1, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Split);

    connect(cmbDevice, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] { cmbDeviceChange(); }));
    connect(spnAccessTime, &QSpinBox::valueChanged, this, HandlerEdge(this, [this] { spnAccessTimeChange(); }));
    connect(chkPaced, &QCheckBox::clicked, this, HandlerEdge(this, [this] { chkPacedClick(); }));
    connect(cmbPortReads, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] { cmbPortReadsChange(); }));
    connect(cmbCrystal, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this] { cmbCrystalChange(); }));
    connect(edtPanel, &QLineEdit::editingFinished, this, HandlerEdge(this, [this] { edtPanelChange(); }));
    connect(cmbModule, &QComboBox::activated, this, HandlerEdge(this, [this] { cmbModuleChange(); }));
    connect(btnPowerCycle, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnPowerCycleClick(); }));
    connect(btnExportVcd, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnExportVcdClick(); }));
    connect(btnRecordVcd, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnRecordVcdClick(); }));
    connect(btnOpenCapture, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnOpenCaptureClick(); }));
    connect(lstBenchLog, &QListWidget::itemClicked, this,
        HandlerEdge(this, [this](QListWidgetItem* Item) { lstBenchLogClick(Item); }));
    connect(btnClearLog, &QPushButton::clicked, this, HandlerEdge(this, [this] {
        this->Sim.Log.Clear();
        RefreshLog();
    }));
    connect(&Timer, &QTimer::timeout, this, [this] { Refresh(); });
    Timer.start(RefreshMs);
    resize(1000, 720);
    Refresh();
}

// A recording still running at the end is completed; the window that could
// show why it failed is going, so the reason goes to standard error.
TfrmBench::~TfrmBench()
{
    try {
        StopRecording();
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "korvane: %s\n", Error.what());
    }
}

QWidget* TfrmBench::MakeSettings()
{
    cmbDevice = new QComboBox;
    for (const auto& Choice : DeviceChoices)
        cmbDevice->addItem(QString::fromLatin1(Choice.Text));
    cmbDevice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    labPlugged = new QLabel;
    spnAccessTime = new QSpinBox;
    spnAccessTime->setRange(0, 1'000'000);
    spnAccessTime->setSuffix(QStringLiteral(" ns"));
    spnAccessTime->setValue(static_cast<int>(Sim.Bench.AccessTimeNs()));
    spnAccessTime->setToolTip(QStringLiteral("Bench time each port access takes; 0 = as fast as the host"));
    chkPaced = new QCheckBox(QStringLiteral("Real-time pacing"));
    chkPaced->setChecked(Sim.Bench.Paced());
    cmbPortReads = new QComboBox;
    cmbPortReads->addItems({QStringLiteral("Read back"), QStringLiteral("Cached")});
    cmbPortReads->setCurrentIndex(Session.PortReads() == TSession::TPortReads::Cached ? 1 : 0);
    cmbPortReads->setToolTip(QStringLiteral("How pin operations learn the data register: read back from the port "
                                            "before each write, or taken from the last write (half the accesses)"));
    cmbCrystal = new QComboBox;
    for (const TBenchCrystal& Crystal : BenchCrystals)
        cmbCrystal->addItem(QStringLiteral("%1 MHz").arg(QLatin1StringView(Crystal.Mhz)));
    cmbCrystal->setCurrentIndex(CrystalIndex(Sim.Decoder.CrystalHz()));
    cmbCrystal->setToolTip(Vs1001CrystalTip);

    btnPowerCycle = new QPushButton(QStringLiteral("Power Cycle"));
    btnPowerCycle->setToolTip(
        QStringLiteral("Switch the devices off and on: each starts as at power-on, waiting for its reset"));
    btnExportVcd = new QPushButton(QStringLiteral("Export VCD..."));
    btnRecordVcd = new QPushButton(QStringLiteral("Record to VCD..."));
    btnOpenCapture = new QPushButton(QStringLiteral("Open Capture..."));
    btnOpenCapture->setToolTip(QStringLiteral("Replay a capture of a real board (VCD or sigrok session) into the "
                                              "plugged device: the analyser shows it, the log says what "
                                              "a real chip would reject"));
    chkCapturePowerOn = new QCheckBox(QStringLiteral("From power-on"));
    chkCapturePowerOn->setToolTip(QStringLiteral("The capture begins as the chip is powered on; else it was caught "
                                                 "mid-session, and what the chip held is taken from it or assumed, "
                                                 "said in the log"));
    labRecording = new QLabel;
    labRecording->setWordWrap(true);

    auto* Box = new QGroupBox(QStringLiteral("Bench"));
    auto* Form = new QFormLayout(Box);
    Form->addRow(QStringLiteral("Device"), cmbDevice);
    Form->addRow(QStringLiteral("Plugged"), labPlugged);
    Form->addRow(QStringLiteral("Access time"), spnAccessTime);
    Form->addRow(chkPaced);
    Form->addRow(QStringLiteral("Port reads"), cmbPortReads);
    Form->addRow(QStringLiteral("Crystal"), cmbCrystal);
    Form->addRow(btnPowerCycle);
    Form->addRow(btnExportVcd);
    Form->addRow(btnRecordVcd);
    auto* Capture = new QHBoxLayout;
    Capture->addWidget(btnOpenCapture);
    Capture->addWidget(chkCapturePowerOn);
    Form->addRow(Capture);
    Form->addRow(labRecording);
    Box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return Box;
}

// What the chips would have rejected or lost, newest at the bottom.
QWidget* TfrmBench::MakeLog()
{
    lstBenchLog = new QListWidget;
    lstBenchLog->setAccessibleName(QStringLiteral("Bench Log"));
    lstBenchLog->setToolTip(QStringLiteral("Click an entry to see its moment in the logic analyser"));
    labLogDropped = new QLabel;
    btnClearLog = new QPushButton(QStringLiteral("Clear Log"));
    auto* Page = new QWidget;
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(lstBenchLog, 1);
    auto* Row = new QHBoxLayout;
    Row->addWidget(labLogDropped, 1);
    Row->addWidget(btnClearLog);
    Layout->addLayout(Row);
    return Page;
}

void TfrmBench::RefreshLog()
{
    const TBenchLog& Log = Sim.Log;
    const uint64_t Total = Log.Dropped() + Log.Entries().size();
    if (Total == LogEntriesShown && lstBenchLog->count() == int(Log.Entries().size()))
        return;
    LogEntriesShown = Total;
    lstBenchLog->clear();
    for (const TBenchLogEntry& Entry : Log.Entries()) {
        auto* Item = new QListWidgetItem(QString::fromStdString(BenchLogLine(Entry)), lstBenchLog);
        Item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(Entry.TimeNs));
    }
    lstBenchLog->scrollToBottom();
    Lower->setTabText(1,
        Log.Entries().empty() ? QStringLiteral("Bench Log")
                              : QStringLiteral("Bench Log (%1)").arg(Log.Entries().size()));
    labLogDropped->setText(Log.Entries().empty() ? QStringLiteral("Nothing a real chip would reject or lose.")
            : Log.Dropped()                      ? QStringLiteral("%1 older entries dropped").arg(Log.Dropped())
                                                 : QString());
}

void TfrmBench::lstBenchLogClick(QListWidgetItem* Item)
{
    Lower->setCurrentWidget(Analyser);
    const uint64_t TimeNs = Item->data(Qt::UserRole).toULongLong();
    Analyser->ShowTime(TimeNs);
    // Replayed again, the decoder would play its sound again too.
    if (Capture && !TSimulatedBench::IsDecoder(Capture->Device()) && Sim.PluggedDevice() == Capture->Device())
        Capture->ShowAt(TimeNs);
}

void TfrmBench::Refresh()
{
    const TDevice Plugged = Sim.PluggedDevice();
    // Another thread drives the bench: the views wait for it to end.
    setEnabled(!Sim.Lent());
    if (Sim.Lent()) {
        labPlugged->setText(DeviceName(Sim, Plugged) + QStringLiteral(" (in use by the Flash page)"));
        return;
    }
    RefreshLog();
    labPlugged->setText(DeviceName(Sim, Plugged));
    // A TFT's command bytes are named in the analyser; the OLEDs send their
    // parameters as commands too, so theirs keep their values alone.
    const bool Tft = Plugged == TDevice::Display && DisplayControllerFacts(Sim.Display().Controller()).Colour;
    if (Tft != static_cast<bool>(Analyser->Waves->CommandName)) {
        Analyser->Waves->CommandName = Tft ? TftCommandName : nullptr;
        Analyser->Waves->update();
    }
    if (!edtPanel->hasFocus())
        edtPanel->setText(QString::fromStdString(PanelText(Sim.Display().Panel())));
    cmbModule->setCurrentIndex(int(ModuleShown()));
    ShowView(static_cast<int>(Plugged));
    if (Plugged == TDevice::Display)
        DisplayView->Refresh();
    GiveViewRoom();
    ShowCrystal(Plugged == TDevice::Vs1003 || Plugged == TDevice::Vs1053);
    if (Plugged == TDevice::SpiFlash)
        FlashView->Refresh();
    if (Plugged == TDevice::Decoder)
        DecoderView->Refresh();
    if (Plugged == TDevice::Vs1003)
        Vs1003View->Refresh();
    if (Plugged == TDevice::Vs1053)
        Vs1053View->Refresh();
    if (isVisible())
        Analyser->Refresh();
}

// Only the plugged device's view sizes the place: a taller view of another
// device would make a tall glass scroll for nothing.
void TfrmBench::ShowView(int Index)
{
    if (Index == ShownView)
        return;
    ShownView = Index;
    for (int Each = 0; Each < Views->count(); ++Each) {
        const auto Policy = Each == Index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        Views->widget(Each)->setSizePolicy(Policy, Policy);
    }
    Views->setCurrentIndex(Index);
}

// A view that needs more height than it has (a TFT's glass) takes it from
// the analyser, down to the analyser's own smallest; what is still short
// scrolls. Once for each height needed, so a splitter moved by hand stays.
void TfrmBench::GiveViewRoom()
{
    const int Wanted = Views->currentWidget()->minimumSizeHint().height();
    if (!isVisible() || Wanted == RoomGiven)
        return;
    RoomGiven = Wanted;
    QList<int> Sizes = Split->sizes();
    const int Give = std::min(Wanted - ViewArea->viewport()->height(), Sizes[1] - Lower->minimumSizeHint().height());
    if (Give <= 0)
        return;
    Sizes[0] += Give;
    Sizes[1] -= Give;
    Split->setSizes(Sizes);
}

// A VS1003 or VS1053b plugged shows its board's crystal, which cannot be
// changed; the VS1001's board keeps the one chosen for it.
void TfrmBench::ShowCrystal(bool Vs10xxBoard)
{
    if (Vs10xxBoard == !cmbCrystal->isEnabled())
        return;
    const QSignalBlocker Quiet(cmbCrystal);
    cmbCrystal->setCurrentIndex(CrystalIndex(Vs10xxBoard ? Vs10xxBoardCrystal.Hz : Sim.Decoder.CrystalHz()));
    cmbCrystal->setEnabled(!Vs10xxBoard);
    cmbCrystal->setToolTip(Vs10xxBoard ? QStringLiteral("The VS1003's and VS1053b's boards carry %1 MHz")
                                             .arg(QLatin1StringView(Vs10xxBoardCrystal.Mhz))
                                       : Vs1001CrystalTip);
}

void TfrmBench::cmbDeviceChange()
{
    const int Index = cmbDevice->currentIndex();
    if (Index < 0)
        return;
    if (const auto Controller = DeviceChoices[Index].Controller;
        Controller && *Controller != Sim.Display().Controller())
        Sim.ChooseDisplay(*Controller, DefaultPanel(*Controller));
    Sim.Pin(DeviceChoices[Index].Pin);
    Refresh();
}

// The module the display's place holds: its controller, glass and
// mounting; past the modules, a bare controller.
size_t TfrmBench::ModuleShown() const
{
    const TDisplayModel& Display = Sim.Display();
    for (size_t I = 0; I < DisplayModules.size(); ++I)
        if (DisplayModules[I].Controller == Display.Controller() && DisplayModules[I].Panel == Display.Panel()
            && DisplayModules[I].Mount == Display.Mount())
            return I;
    return DisplayModules.size();
}

// A module hung with its glass; a bare controller keeps the controller and
// panel, its glass as the data sheet draws the RAM.
void TfrmBench::cmbModuleChange()
{
    const auto Index = size_t(cmbModule->currentIndex());
    if (Index < DisplayModules.size()) {
        const TDisplayModule& Module = DisplayModules[Index];
        Sim.ChooseDisplay(Module.Controller, Module.Panel, Module.Mount);
    } else {
        Sim.ChooseDisplay(Sim.Display().Controller(), Sim.Display().Panel());
    }
    Refresh();
}

// A panel the display's controller cannot have is refused; the module stays.
void TfrmBench::edtPanelChange()
{
    const TDisplayController Controller = Sim.Display().Controller();
    std::string Error;
    const auto Panel = ParsePanel(Controller, edtPanel->text().toStdString(), Error);
    if (!Panel) {
        edtPanel->setText(QString::fromStdString(PanelText(Sim.Display().Panel())));
        throw std::runtime_error("The panel " + Error + ".");
    }
    Sim.ChooseDisplay(Controller, *Panel);
    Refresh();
}

// With no access time, bench time can only come from the wall clock.
void TfrmBench::spnAccessTimeChange()
{
    Sim.Bench.SetAccessTimeNs(static_cast<uint64_t>(spnAccessTime->value()));
    if (spnAccessTime->value() == 0) {
        chkPaced->setChecked(true);
        Sim.Bench.SetPaced(true);
    }
    chkPaced->setEnabled(spnAccessTime->value() != 0);
}

void TfrmBench::chkPacedClick()
{
    Sim.Bench.SetPaced(chkPaced->isChecked());
}

void TfrmBench::cmbPortReadsChange()
{
    Session.SetPortReads(
        cmbPortReads->currentIndex() == 1 ? TSession::TPortReads::Cached : TSession::TPortReads::ReadBack);
}

void TfrmBench::cmbCrystalChange()
{
    const int Index = cmbCrystal->currentIndex();
    if (Index >= 0)
        Sim.Decoder.SetCrystalHz(BenchCrystals[static_cast<size_t>(Index)].Hz);
}

void TfrmBench::btnPowerCycleClick()
{
    Sim.PowerCycle();
    Refresh();
}

void TfrmBench::btnExportVcdClick()
{
    const QString Path = ChosenFile(dlgSave, QStringLiteral("Export VCD"), VcdFilter, QStringLiteral("vcd"));
    if (Path.isEmpty())
        return;
    std::ostringstream Text;
    WriteVcd(Text, Sim.Bench.Trace());
    WriteWholeFile(Path, QByteArray::fromStdString(Text.str()));
}

void TfrmBench::btnRecordVcdClick()
{
    if (Recording) {
        StopRecording();
        return;
    }
    if (Sim.Bench.Trace().HasSink())
        throw std::runtime_error("The bench is already being recorded to a file (--trace).");
    const QString Path = ChosenFile(dlgSave, QStringLiteral("Record to VCD"), VcdFilter, QStringLiteral("vcd"));
    if (Path.isEmpty())
        return;
    try {
        Recording = std::make_unique<TVcdFile>(QFile::encodeName(Path).toStdString());
    } catch (const TFileError& Error) {
        RaiseFileError("Cannot create file", Path, QString::fromLocal8Bit(Error.Cause()) + QLatin1Char('.'));
    }
    RecordingPath = Path;
    Sim.Bench.AttachTraceSink(Recording.get());
    btnRecordVcd->setText(QStringLiteral("Stop Recording"));
    labRecording->setText(QStringLiteral("Recording to %1").arg(QDir::toNativeSeparators(Path)));
}

void TfrmBench::btnOpenCaptureClick()
{
    const QString Path = ChosenFile(dlgOpen, QStringLiteral("Open Capture"), CaptureFilters, QStringLiteral("vcd"));
    if (Path.isEmpty())
        return;
    try {
        Capture = std::make_unique<TCaptureOnBench>(
            Sim, QFile::encodeName(Path).toStdString(), chkCapturePowerOn->isChecked());
    } catch (const TCaptureError& Error) {
        const bool Session = TSigrokCapture::IsSessionFileName(QFile::encodeName(Path).toStdString());
        RaiseFileError("Cannot replay file", Path,
            QString::fromStdString(Session ? Error.Reason() : Error.what()) + QLatin1Char('.'));
    } catch (const TFileError& Error) {
        RaiseFileError("Cannot open file", Path, QString::fromLocal8Bit(Error.Cause()) + QLatin1Char('.'));
    }
    Lower->setCurrentWidget(Analyser);
    Refresh();
    Analyser->ShowReplayed(Capture->StartNs());
}

// The recording is put in place; one that could not be written whole says
// why in the error box and leaves the file as it was.
void TfrmBench::StopRecording()
{
    if (!Recording)
        return;
    Sim.Bench.AttachTraceSink(nullptr);
    const auto Finished = std::move(Recording);
    const QString Path = RecordingPath;
    btnRecordVcd->setText(QStringLiteral("Record to VCD..."));
    labRecording->clear();
    try {
        Finished->Finish();
    } catch (const TFileError& Error) {
        RaiseFileError("Cannot write file", Path, QString::fromLocal8Bit(Error.Cause()) + QLatin1Char('.'));
    }
}
