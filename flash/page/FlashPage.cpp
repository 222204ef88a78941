#include "FlashPage.h"

#include "FlashJob.h"
#include "FlashStatusDialog.h"
#include "PageWords.h"

#include "chips/FlashProtection.h"
#include "flash/FlashProgrammer.h"
#include "flash/FlashWords.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "widgets/DialogAnswers.h"
#include "widgets/HandlerEdge.h"
#include "widgets/HexView.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int LogRows = 4;
constexpr int ActionWidth = 62;
const std::string PartChooses = "\"Part\" chooses which";

// Hint is a short name, a bar and the longer text. Auto-default is off so that Enter in a field
// does not press a button when the page stands in a dialog.
QPushButton* Button(const char* Text, const char* Name, const char* Hint)
{
    auto* Made = new QPushButton(QString::fromLatin1(Text));
    Made->setObjectName(QString::fromLatin1(Name));
    Made->setToolTip(QString::fromLatin1(Hint));
    Made->setAutoDefault(false);
    return Made;
}

// "123.4 KiB" for the progress line.
QString Amount(double Bytes)
{
    // Each unit starts at its own size: 1023 gives "1023 bytes", 1536 gives "1.5 KiB" and 1572864
    // gives "1.50 MiB".
    if (Bytes >= 1024.0 * 1024.0)
        return QStringLiteral("%1 MiB").arg(Bytes / (1024.0 * 1024.0), 0, 'f', 2);
    if (Bytes >= 1024.0)
        return QStringLiteral("%1 KiB").arg(Bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 bytes").arg(Bytes, 0, 'f', 0);
}

} // namespace

TFlashPage::TFlashPage(TSession& Session, const TFileDialogs& Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , Session(Session)
    , Dialogs(Dialogs)
    , Job(new TFlashJob(Session, this))
{
    setObjectName(QStringLiteral("FlashPage"));
    // The controls come first: the three calls after this one reach them through their pointers.
    MakeControls();
    Connect();
    SetWorking(false);
    ShowChip();
}

TFlashPage::~TFlashPage() = default;

void TFlashPage::MakeControls()
{
    btnDetect = Button("&Detect", "btnDetect", "Detect|Read the chip's ID and SFDP and find which part it is");
    labChip = new QLabel;
    labChip->setObjectName(QStringLiteral("labChip"));
    labChip->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labPart = new QLabel(QStringLiteral("Par&t"));
    labPart->setObjectName(QStringLiteral("labPart"));
    cmbPart = new QComboBox;
    cmbPart->setObjectName(QStringLiteral("cmbPart"));
    labPart->setBuddy(cmbPart);
    btnStatus = Button("Stat&us...", "btnStatus", "Status|The status registers, and the protection to set");
    labProtection = new QLabel;
    labProtection->setObjectName(QStringLiteral("labProtection"));
    // A protection register's words run past the page's narrowest width.
    labProtection->setWordWrap(true);

    btnOpen = Button("&Open...", "btnOpen", "Open|Load a file into the buffer");
    btnSave = Button("&Save...", "btnSave", "Save|Save the buffer, or the selection, to a file");
    btnFill = Button("Fi&ll...", "btnFill", "Fill|Fill the selection with one byte");
    labGoTo = new QLabel(QStringLiteral("&Go to"));
    labGoTo->setObjectName(QStringLiteral("labGoTo"));
    edtGoTo = new QLineEdit;
    edtGoTo->setObjectName(QStringLiteral("edtGoTo"));
    edtGoTo->setPlaceholderText(QStringLiteral("0x000000"));
    edtGoTo->setMaximumWidth(80);
    labGoTo->setBuddy(edtGoTo);
    labFind = new QLabel(QStringLiteral("F&ind"));
    labFind->setObjectName(QStringLiteral("labFind"));
    edtFind = new QLineEdit;
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("DE AD or text"));
    labFind->setBuddy(edtFind);
    btnFind = Button("Find &Next", "btnFind", "Find Next|The next place the bytes or text occur, after the cursor");

    HexView = new THexView(Bytes);
    HexView->setObjectName(QStringLiteral("HexView"));
    HexView->setAccessibleName(QStringLiteral("Buffer"));
    HexView->setToolTip(
        QStringLiteral("Buffer|Type over the hex or the text (Ctrl+T goes between them), or paste (Ctrl+V); "
                       "Shift selects; -- is a byte not known yet, which a write leaves as the chip holds it; "
                       "bytes that differ from what the chip holds, once known, are red"));
    HexView->SetKnown(&Given);
    HexView->SetBaseline(&Baseline, &ChipKnown);

    btnRead = Button("&Read", "btnRead", "Read|Read the whole chip into the buffer");
    btnVerify = Button("Verif&y", "btnVerify", "Verify|Compare the chip with the buffer");
    btnErase = Button("&Erase", "btnErase", "Erase|Erase the whole chip, or the blocks of the selection");
    btnWrite = Button("&Write", "btnWrite", "Write|Write the buffer to the chip: only what differs");
    btnAuto = Button("&Auto", "btnAuto", "Auto|Write the buffer, then verify it");
    btnRecover = Button(
        "Re&cover...", "btnRecover", "Recover|Put back what a write cut short had erased, from its recovery file");
    btnStop = Button("Stop", "btnStop", "Stop|Stop after the chip operation under way (Esc)");
    btnStop->setShortcut(Qt::Key_Escape);
    barProgress = new QProgressBar;
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setAccessibleName(QStringLiteral("Progress"));
    barProgress->setTextVisible(true);
    labProgress = new QLabel(QStringLiteral("No work under way"));
    labProgress->setObjectName(QStringLiteral("labProgress"));
    // A cancel or failure says its cause in a sentence longer than the page is wide.
    labProgress->setWordWrap(true);
    lstLog = new QListWidget;
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setAccessibleName(QStringLiteral("Flash Log"));
    lstLog->setMinimumHeight(LogRows * lstLog->fontMetrics().height() + 6);

    auto* ChipRow = new QHBoxLayout;
    ChipRow->addWidget(btnDetect);
    ChipRow->addWidget(labChip, 1);
    ChipRow->addWidget(labPart);
    ChipRow->addWidget(cmbPart);
    ChipRow->addWidget(btnStatus);
    auto* BufferRow = new QHBoxLayout;
    BufferRow->addWidget(btnOpen);
    BufferRow->addWidget(btnSave);
    BufferRow->addWidget(btnFill);
    BufferRow->addSpacing(6);
    BufferRow->addWidget(labGoTo);
    BufferRow->addWidget(edtGoTo);
    BufferRow->addWidget(labFind);
    BufferRow->addWidget(edtFind, 1);
    BufferRow->addWidget(btnFind);
    auto* ActionRow = new QHBoxLayout;
    for (QPushButton* Action : {btnRead, btnVerify, btnErase, btnWrite, btnAuto, btnRecover, btnStop}) {
        Action->setMaximumWidth(ActionWidth);
        ActionRow->addWidget(Action);
    }
    ActionRow->addWidget(barProgress, 1);
    auto* Page = new QVBoxLayout(this);
    Page->setContentsMargins(4, 4, 4, 4);
    Page->setSpacing(3);
    Page->addLayout(ChipRow);
    Page->addWidget(labProtection);
    Page->addLayout(BufferRow);
    // The buffer and the log share what room the window has; the log keeps
    // its four rows.
    auto* Room = new QSplitter(Qt::Vertical);
    Room->setObjectName(QStringLiteral("splFlash"));
    Room->setAccessibleName(QStringLiteral("Buffer and Log"));
    Room->setChildrenCollapsible(false);
    auto* Below = new QWidget;
    auto* BelowLayout = new QVBoxLayout(Below);
    BelowLayout->setContentsMargins(0, 0, 0, 0);
    BelowLayout->setSpacing(3);
    BelowLayout->addLayout(ActionRow);
    BelowLayout->addWidget(labProgress);
    BelowLayout->addWidget(lstLog, 1);
    Room->addWidget(HexView);
    Room->addWidget(Below);
    Room->setStretchFactor(0, 3);
    Room->setStretchFactor(1, 1);
    Page->addWidget(Room, 1);
}

void TFlashPage::Connect()
{
    // Handlers refuse by raising, for example when no chip is known, and an exception must not
    // pass through Qt's event loop. That is why each one is connected through HandlerEdge.
    const auto OnClick = [this](QPushButton* Control, void (TFlashPage::*Handler)()) {
        connect(Control, &QPushButton::clicked, this, HandlerEdge(this, [this, Handler] { (this->*Handler)(); }));
    };
    OnClick(btnDetect, &TFlashPage::btnDetectClick);
    OnClick(btnStatus, &TFlashPage::btnStatusClick);
    OnClick(btnOpen, &TFlashPage::btnOpenClick);
    OnClick(btnSave, &TFlashPage::btnSaveClick);
    OnClick(btnFill, &TFlashPage::btnFillClick);
    OnClick(btnFind, &TFlashPage::btnFindClick);
    OnClick(btnRead, &TFlashPage::btnReadClick);
    OnClick(btnVerify, &TFlashPage::btnVerifyClick);
    OnClick(btnErase, &TFlashPage::btnEraseClick);
    OnClick(btnWrite, &TFlashPage::btnWriteClick);
    OnClick(btnAuto, &TFlashPage::btnAutoClick);
    OnClick(btnRecover, &TFlashPage::btnRecoverClick);
    connect(btnStop, &QPushButton::clicked, this, [this] { StopWork(); });
    connect(edtGoTo, &QLineEdit::returnPressed, this, HandlerEdge(this, [this] { edtGoToEnter(); }));
    connect(edtFind, &QLineEdit::returnPressed, this, HandlerEdge(this, [this] { btnFindClick(); }));
    // The activated signal comes only from the user's choice. ShowChip refills this list and sets
    // its index itself, and a signal that answered to that would start another Detect.
    connect(cmbPart, &QComboBox::activated, this, HandlerEdge(this, [this](int Index) { cmbPartChange(Index); }));
    // The job emits these signals from its work thread. With the page as the receiver Qt queues
    // them, so the log and the labels are touched on the window's thread only.
    connect(
        Job, &TFlashJob::Said, this, [this](const QString& Line) { Log(Current ? Current->Name : QString(), Line); });
    connect(Job, &TFlashJob::Progress, this, &TFlashPage::ShowProgress);
    connect(Job, &TFlashJob::Waiting, this, &TFlashPage::ShowWaiting);
    connect(Job, &TFlashJob::Ended, this, &TFlashPage::JobEnded);
}

bool TFlashPage::Busy() const
{
    return Job->Running();
}

void TFlashPage::StopWork()
{
    if (!Job->Running())
        return;
    // This only asks. The work goes on until it takes the stop, and the outcome then comes through
    // JobEnded as for any other end. The button is disabled so that a second press does not add
    // the text again.
    Job->Stop();
    btnStop->setEnabled(false);
    labProgress->setText(labProgress->text() + QStringLiteral(" (stopping after the operation under way)"));
}

void TFlashPage::StopBeforeClosing()
{
    // Once set, this makes JobEnded write its reports to stderr in place of message boxes and skip
    // the action's Then, so no dialog or follow-up job holds up the closing.
    Closing = true;
    StopWork();
}

void TFlashPage::StopAndWait()
{
    if (!Job->Running())
        return;
    // The job does not signal Ended on this path, so EndQuietly has to run JobEnded itself.
    // Without it Current would stay set and the controls disabled.
    Job->StopAndWait();
    EndQuietly();
}

void TFlashPage::ShowWaiting(const QString& What)
{
    const QString Text = QStringLiteral("stopping: %1; the stop is taken then").arg(What);
    labProgress->setText(Text);
    Log(Current ? Current->Name : QString(), Text);
}

void TFlashPage::SetWorking(bool On)
{
    const bool Known = Detected.has_value();
    btnDetect->setEnabled(!On);
    cmbPart->setEnabled(!On);
    btnStatus->setEnabled(!On && Known);
    // These need a known chip as well as an idle port, because the buffer has no size until Detect
    // has found one.
    for (QPushButton* Action : {btnOpen, btnSave, btnFill, btnRead, btnVerify, btnErase, btnWrite, btnAuto, btnRecover})
        Action->setEnabled(!On && Known);
    // Go to and Find depend only on a known chip, so they stay usable while a job runs.
    edtGoTo->setEnabled(Known);
    edtFind->setEnabled(Known);
    btnFind->setEnabled(Known);
    btnStop->setEnabled(On);
    // The view gets no buffer to write to while a job runs, so typing cannot alter bytes that the
    // job's Then is about to replace or compare.
    HexView->SetWritable(On || !Known ? nullptr : &Bytes);
}

void TFlashPage::Log(const QString& Action, const QString& Text)
{
    // The Read action with the text "stopped" gives "14:03:27  Read: stopped"; an empty action
    // leaves out the name and the colon. All three texts go into one arg call, so a "%1" inside
    // Text is not taken for a place to fill.
    const QString Line = QStringLiteral("%1  %2%3")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                 Action.isEmpty() ? QString() : Action + QStringLiteral(": "), Text);
    lstLog->addItem(Line);
    lstLog->scrollToBottom();
}

void TFlashPage::ShowProgress(const QString& NewPhase, quint64 Done, quint64 Total)
{
    // The clock restarts with each phase, so the rate of a slow phase does not carry over to the
    // next. Begin clears Phase, which makes a new job restart it even when its phase has the same
    // name as the last one.
    if (NewPhase != Phase) {
        Phase = NewPhase;
        PhaseClock.start();
    }
    // A quarter done gives 250. A total of zero counts as complete, which also avoids dividing by
    // it. Thousandths keep the value within int however many bytes there are.
    const int Permille = Total == 0 ? 1000 : static_cast<int>(Done * 1000 / Total);
    barProgress->setRange(0, 1000);
    barProgress->setValue(Permille);
    barProgress->repaint();
    // At least one millisecond is counted, so a report in the same instant as the phase's start
    // does not divide by zero.
    const double Seconds = std::max<qint64>(PhaseClock.elapsed(), 1) / 1000.0;
    const double Rate = double(Done) / Seconds;
    QString Text = QStringLiteral("%1: %2 of %3").arg(Phase, Amount(double(Done)), Amount(double(Total)));
    // With 1 MiB of 4 MiB done in 2 s the rate is 512 KiB/s, the 3 MiB left take 6 s, and the line
    // says 7 s, since one is added to the whole seconds. The first and last reports carry no
    // estimate.
    if (Done > 0 && Done < Total)
        Text += QStringLiteral(", %1/s, %2 s left")
                    .arg(Amount(Rate))
                    .arg(static_cast<qint64>(double(Total - Done) / std::max(Rate, 1.0)) + 1);
    labProgress->setText(Text);
}

void TFlashPage::Begin(TAction Action)
{
    // No job may be running here: this replaces the action that JobEnded will need. It is stored
    // before Start because the job's signals read its name for the log.
    Current = std::move(Action);
    Phase.clear();
    barProgress->setValue(0);
    labProgress->setText(Current->Name + QStringLiteral("..."));
    SetWorking(true);
    emit Working(true);
    // Work is copied into the thread's function, so the thread does not touch Current. The port's
    // lines are put at rest there too, before the action's own work, because the port belongs to
    // the job while it runs.
    Job->Start([this, Work = Current->Work](TFlashJob& Running) {
        PutLinesAtRest(Session.Port());
        Work(Running);
    });
}

void TFlashPage::JobEnded()
{
    // The action is taken out and Current emptied before anything else. A message box runs its own
    // event loop, and a Then may call Begin, as the status dialog does through SetProtection;
    // either would otherwise meet a half-ended action.
    const TAction Action = std::move(*Current);
    Current.reset();
    SetWorking(false);
    emit Working(false);
    // This runs after success, failure and stop alike, and tells them apart by the job's Failure.
    // It comes before the report so that the page already shows the right state behind an open
    // message box.
    if (Action.Anyway)
        Action.Anyway();
    QString Failure;
    try {
        // Raising the stored exception again lets the handlers below sort it by type. A stop is
        // caught ahead of the general case, so it is reported as stopped and not as an error.
        if (const std::exception_ptr Failed = Job->Failure())
            std::rethrow_exception(Failed);
    } catch (const TFlashStopped& Stop) {
        const QString Text
            = QStringLiteral("stopped") + (Action.Stopped ? QLatin1Char(' ') + Words(Action.Stopped(Stop)) : QString());
        labProgress->setText(Action.Name + QStringLiteral(": ") + Text);
        Log(Action.Name, Text);
        if (Closing)
            std::fprintf(stderr, "korvane: %s: %s\n", qPrintable(Action.Name), qPrintable(Text));
        else
            ShowMessage(this, Action.Name + QStringLiteral(": ") + Text);
        return;
    } catch (const std::exception& Error) {
        // An action with a Failed function turns the bare error into a fuller text; without one
        // the error is shown as it was raised.
        const QString Text = QString::fromLocal8Bit(Action.Failed ? Action.Failed(Error.what()) : Error.what());
        labProgress->setText(Action.Name + QStringLiteral(" failed"));
        Log(Action.Name, Text);
        if (Closing)
            std::fprintf(stderr, "korvane: %s: %s\n", qPrintable(Action.Name), qPrintable(Text));
        else
            ShowErrorBox(this, Action.Name + QStringLiteral(": ") + Text);
        return;
    }
    labProgress->setText(Action.Name + QStringLiteral(": done"));
    // Reached only when the work raised nothing. A Then may itself refuse by raising, so it gets
    // the same edge as a click.
    if (Action.Then && !Closing)
        HandlerEdge(this, Action.Then)();
}

void TFlashPage::EndQuietly()
{
    Closing = true;
    // Current is empty when the job's end has already been handled, and JobEnded must not run
    // twice for one action.
    if (Current)
        JobEnded();
}

void TFlashPage::RequireChip() const
{
    if (!Detected)
        throw std::runtime_error("no chip is known yet: press Detect");
}

bool TFlashPage::RequireChangeable(const QString& Action)
{
    RequireChip();
    if (Detected->Ambiguous)
        throw std::runtime_error(Detected->Ambiguity() + ": choose the part under \"Part\"; nothing was changed");
    if (!Detected->NoCommonErase.empty())
        throw std::runtime_error(Detected->NoCommonErase + ": choose the part under \"Part\"; nothing was changed");
    if (!Detected->Part.LowVoltage() || VoltageConfirmed)
        return true;
    QString Question = Words(Detected->VoltageText());
    Question[0] = Question[0].toUpper();
    VoltageConfirmed = AskToGoOn(
        this, Question + QStringLiteral(". A 3.3 V adapter can damage it. Does the adapter drive the chip at 1.8 V?"));
    // The user's own choice: said in the log, not as an error.
    if (!VoltageConfirmed) {
        const QString Text = QStringLiteral("cancelled: ")
            + Words(Detected->VoltageText() + " and the adapter's voltage was not confirmed; nothing was changed");
        Log(Action, Text);
        labProgress->setText(Action + QStringLiteral(": ") + Text);
    }
    return VoltageConfirmed;
}

TFlashChip TFlashPage::SameChip()
{
    // Called from the work, on the job's thread, because the chip may have been swapped since
    // Detect. Reading Detected there is sound since the page sets it only after a job has ended.
    // ID and size are what is compared, and the fresh identification is what the caller goes on
    // with.
    TFlashBus Bus(Session);
    const TFlashChip Now = IdentifyFlashChip(Bus, ChosenPart);
    if (Now.Id != Detected->Id || Now.Part.Size != Detected->Part.Size)
        throw std::runtime_error("the chip answers " + ChipText(Now, PartChooses) + " now, not "
            + ChipText(*Detected, PartChooses) + " as detected: press Detect; nothing was changed");
    return Now;
}

void TFlashPage::ShowChip()
{
    if (!Detected) {
        labChip->setText(QStringLiteral("No chip detected"));
        labProtection->setText(QStringLiteral("Protection: not known"));
        labPart->setVisible(false);
        cmbPart->setVisible(false);
        return;
    }
    const TFlashChip& Chip = *Detected;
    labChip->setText(
        QStringLiteral("%1 (%2), %3, known by %4")
            .arg(Words(Chip.Name()), Words(IdText(Chip.Id)), Words(SizeText(Chip.Part.Size)), Words(Chip.KnownBy())));
    labProtection->setText(QStringLiteral("Protection: ") + Words(ProtectionText(Chip.Part, Registers)));
    // The choice appears when several parts fit the ID or when the candidates share no erase. In
    // other cases there is nothing to decide and both widgets stay hidden.
    const bool Choosing = Chip.Candidates.size() > 1 || !Chip.NoCommonErase.empty();
    labPart->setVisible(Choosing);
    cmbPart->setVisible(Choosing);
    cmbPart->clear();
    for (const std::string& Candidate : Chip.Candidates)
        cmbPart->addItem(Words(Candidate));
    // An index of -1 leaves the box blank, so no part looks chosen before the user picks one. A
    // chosen name that is not among the candidates gives -1 as well.
    cmbPart->setCurrentIndex(ChosenPart.empty() ? -1 : cmbPart->findText(Words(ChosenPart)));
}

void TFlashPage::btnDetectClick()
{
    // The work fills these on its thread and Then reads them once the thread has ended, so they
    // need no lock. Shared ownership keeps them alive after this handler returns, which it does as
    // soon as the job has started.
    auto Found = std::make_shared<TFlashChip>();
    auto Status = std::make_shared<TStatusRegisters>();
    Begin({QStringLiteral("Detect"),
        [this, Found, Status](TFlashJob& Job) {
            TFlashBus Bus(Session);
            *Found = IdentifyFlashChip(Bus, ChosenPart);
            *Status = ReadStatusRegisters(Bus, Found->Part);
            Job.Say(ChipText(*Found, PartChooses));
            if (Found->Part.LowVoltage())
                Job.Say(Found->VoltageText() + ": use a 1.8 V adapter");
            if (!Found->Disagreement.empty())
                Job.Say(Found->Disagreement);
        },
        {}, {},
        [this, Found, Status] {
            // Detecting the same ID and size again keeps the buffer and the voltage answer, so the
            // user's edits survive a repeated Detect.
            const bool Another = !Detected || Detected->Id != Found->Id || Detected->Part.Size != Found->Part.Size;
            Detected = *Found;
            Registers = *Status;
            if (Another) {
                VoltageConfirmed = false;
                // Nothing a buffer made for another part means for this one.
                Bytes.assign(Found->Part.Size, 0xFF);
                Given.assign(Found->Part.Size, false);
                // Baseline takes the new length here and ChipKnown takes it in ChipUnknown below,
                // which goes by the length of Bytes.
                Baseline = Bytes;
                HexView->BytesChanged();
            }
            // What the chip holds is known no more: it may be another of
            // the same part.
            ChipUnknown();
            // What earlier writes left lacking stays listed only while its recovery names this ID
            // and this size.
            std::erase_if(LeftBehind, [&](const TLeftBehind& Left) {
                return Left.Recovery.Id != Found->Id || Left.Recovery.ChipSize != Found->Part.Size;
            });
            ShowChip();
            // JobEnded already called this, but before Detected was set, so for a first chip the
            // buttons were left disabled. The second call enables them.
            SetWorking(false);
            // The path is emptied before the restore starts, so a later Detect does not run the
            // same restore again.
            if (!RestoreAfterDetect.empty())
                RestoreFrom(std::exchange(RestoreAfterDetect, std::string()));
        },
        // A chip that no longer answers is no longer known.
        [this] {
            // A stopped Detect counts here too, since the stop is held as the job's failure. With
            // Detected empty, the next Detect that succeeds takes its chip for another one and
            // starts a blank buffer.
            if (Job->Failure()) {
                Detected.reset();
                RestoreAfterDetect.clear();
                ShowChip();
                SetWorking(false);
            }
        }});
}

void TFlashPage::cmbPartChange(int Index)
{
    if (Index < 0)
        return;
    // The choice takes effect by detecting again, this time with the chosen name. The ID and size
    // are normally the same, and then the buffer is kept.
    ChosenPart = cmbPart->itemText(Index).toStdString();
    btnDetectClick();
}

void TFlashPage::btnStatusClick()
{
    RequireChip();
    auto Status = std::make_shared<TStatusRegisters>();
    Begin({QStringLiteral("Status"),
        [this, Status](TFlashJob&) {
            const TFlashChip Chip = SameChip();
            TFlashBus Bus(Session);
            *Status = ReadStatusRegisters(Bus, Chip.Part);
        },
        {}, {},
        [this, Status] {
            Registers = *Status;
            ShowChip();
            // The dialog opens only after the reading job has ended, so the port is free when an
            // accepted choice starts the next job. It starts from the registers just read.
            TFlashStatusDialog Dialog(Detected->Part, Registers, this);
            if (ExecModal(Dialog) == QDialog::Accepted)
                SetProtection(Dialog.Wanted());
        },
        {}});
}

void TFlashPage::SetProtection(const TStatusRegisters& Wanted)
{
    if (!RequireChangeable(QStringLiteral("Protect")))
        return;
    auto After = std::make_shared<TStatusRegisters>();
    Begin({QStringLiteral("Protect"),
        [this, Wanted, After](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            try {
                Programmer.SetProtection(Wanted);
            } catch (const TStatusLocked& Locked) {
                throw std::runtime_error(std::string(Locked.what()) + ": nothing was changed");
            }
            Programmer.Finish();
            *After = Programmer.Status();
            Job.Say(ProtectionSetText(ProtectionText(Programmer.Part(), *After)));
        },
        {}, {},
        [this, After] {
            Registers = *After;
            ShowChip();
        },
        {}});
}

void TFlashPage::ChipHolds(size_t From, size_t Count)
{
    // The range must lie inside the buffer. Callers bring Baseline up to date first, because from
    // here on the view compares against it.
    std::fill_n(ChipKnown.begin() + ptrdiff_t(From), Count, true);
    HexView->viewport()->update();
}

void TFlashPage::ChipUnknown()
{
    // Baseline keeps its old values, but they count for nothing where the flag is false.
    ChipKnown.assign(Bytes.size(), false);
    HexView->viewport()->update();
}

bool TFlashPage::ChangesNotWritten() const
{
    // A byte counts when it was given, the chip's byte is known and the two differ: 0x12 typed
    // over a known 0xFF does, the same 0x12 over an unknown byte does not. After a fresh Detect
    // the answer is therefore false.
    for (size_t I = 0; I < Bytes.size(); ++I)
        if (Given[I] && ChipKnown[I] && Bytes[I] != Baseline[I])
            return true;
    return false;
}

void TFlashPage::btnReadClick()
{
    RequireChip();
    if (ChangesNotWritten()
        && !AskToGoOn(this,
            QStringLiteral("The buffer holds changes the chip does not (marked red). Reading the chip replaces "
                           "them. Read it?")))
        return;
    auto Read = std::make_shared<std::vector<uint8_t>>();
    const uint32_t Size = Detected->Part.Size;
    Begin({QStringLiteral("Read"),
        [this, Read, Size](TFlashJob& Job) {
            // The chip is identified again before the first byte is read, so another chip's
            // content is not taken for this one's.
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            *Read = Programmer.Read(0, Size, Job.ProgressOf(QStringLiteral("reading")));
            Programmer.Finish();
            Job.Say(ReadText(Size, 0));
        },
        [Size](const TFlashStopped& Stop) {
            return StoppedReadingText(0, Stop.Done, Size) + "; the buffer was not changed";
        },
        {},
        [this, Read] {
            // The buffer is replaced only here, after a full read, so a stop or a failure leaves
            // it as it was. Baseline becomes the same bytes, and nothing is red afterwards.
            Bytes = *Read;
            Given.assign(Bytes.size(), true);
            Baseline = Bytes;
            ChipHolds(0, Bytes.size());
            HexView->BytesChanged();
        },
        {}});
}

// The given bytes are compared; what the page does not know is not.
void TFlashPage::btnVerifyClick()
{
    RequireChip();
    auto Spans = std::make_shared<const std::vector<TFlashSpan>>(SpansToWrite());
    // An empty set is refused before the job starts. The stop text below relies on this when it
    // takes the first span.
    if (Spans->empty())
        throw std::runtime_error("nothing to verify: no byte of the buffer was read, opened, typed, filled or pasted");
    auto Difference = std::make_shared<std::optional<uint32_t>>();
    Begin({QStringLiteral("Verify"),
        [this, Spans, Difference](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            *Difference = Programmer.Verify(*Spans, Job.ProgressOf(QStringLiteral("verifying")));
            Programmer.Finish();
            // A difference is raised as a failure, so it reaches the user through the error box
            // and the line saying "verified" is not logged.
            if (*Difference)
                throw std::runtime_error(VerifyFailedText(**Difference));
            Job.Say(SpansText("verified", *Spans));
        },
        [Spans](const TFlashStopped& Stop) { return StoppedVerifyingText(Spans->front().Offset, Stop.Done); }, {}, {},
        [this, Difference] {
            // This stands in Anyway because Then does not run after a failure. It also runs before
            // the error box, so the differing byte is already selected when the box opens.
            if (*Difference)
                HexView->Select(**Difference, 1);
        }});
}

void TFlashPage::btnEraseClick()
{
    if (!RequireChangeable(QStringLiteral("Erase")))
        return;
    const TFlashPart& Part = Detected->Part;
    const bool Selected = HexView->SelectionLength() > 0;
    const TFlashPlan Plan = Selected ? PlanErase(Part, static_cast<uint32_t>(HexView->SelectionStart()),
                                static_cast<uint32_t>(HexView->SelectionLength()))
                                     : PlanErase(Part, 0, Part.Size);
    const QString What = Selected
        ? QStringLiteral("the blocks of the selection (%1)")
              .arg(Words(SpanText(Plan.Erases.front().Address,
                  Plan.Erases.back().Address + Plan.Erases.back().Size - Plan.Erases.front().Address)))
        : QStringLiteral("the whole chip");
    if (!AskToGoOn(this,
            QStringLiteral("Erase %1 of the %2?\n\n%3")
                .arg(What, Words(Detected->Name()), Words(PlanText(Part, Plan)))))
        return;
    Begin({QStringLiteral("Erase"),
        [this, Plan](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            Job.Listen(Programmer);
            if (const std::string Cleared = Programmer.ClearProtectionInTheWay(Plan, false); !Cleared.empty())
                Job.Say(Cleared);
            Programmer.Execute(Plan, Job.ProgressOf(QStringLiteral("erasing")));
            Programmer.Finish();
            Job.Say(ErasedText(Plan));
        },
        [Plan](const TFlashStopped& Stop) { return StoppedErasingText(Plan, Stop.Done); }, {},
        [this, Plan] {
            for (const TPlannedErase& Erase : Plan.Erases) {
                std::fill_n(Baseline.begin() + Erase.Address, Erase.Size, 0xFF);
                ChipHolds(Erase.Address, Erase.Size);
            }
        },
        // Cut short, what the chip holds is no longer known.
        [this] {
            if (Job->Failure())
                ChipUnknown();
        }});
}
