#include "FlashPage.h"

#include "FlashJob.h"
#include "FlashStatusDialog.h"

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
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr int LogRows = 4;
constexpr int ActionWidth = 62;
const std::string PartChooses = "\"Part\" chooses which";

QString Words(const std::string& Text)
{
    return QString::fromStdString(Text);
}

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
    if (Bytes >= 1024.0 * 1024.0)
        return QStringLiteral("%1 MiB").arg(Bytes / (1024.0 * 1024.0), 0, 'f', 2);
    if (Bytes >= 1024.0)
        return QStringLiteral("%1 KiB").arg(Bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 bytes").arg(Bytes, 0, 'f', 0);
}

// An address as typed: hexadecimal after 0x or with hex letters, else
// decimal.
std::optional<uint64_t> TypedAddress(QString Text)
{
    Text = Text.trimmed();
    bool Ok = false;
    uint64_t Value = 0;
    if (Text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        Value = Text.mid(2).toULongLong(&Ok, 16);
    else if (Text.contains(QRegularExpression(QStringLiteral("[A-Fa-f]"))))
        Value = Text.toULongLong(&Ok, 16);
    else
        Value = Text.toULongLong(&Ok, 10);
    return Ok ? std::optional<uint64_t>(Value) : std::nullopt;
}

// What Find looks for: hex bytes ("DE AD BE EF"), else the text itself;
// text in quotes is always text.
QByteArray Pattern(const QString& Typed)
{
    const QString Text = Typed.trimmed();
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"')))
        return Text.mid(1, Text.size() - 2).toLatin1();
    static const QRegularExpression HexBytes(QStringLiteral("^([0-9A-Fa-f]{2}\\s*)+$"));
    if (HexBytes.match(Text).hasMatch())
        return QByteArray::fromHex(Text.toLatin1());
    return Typed.toLatin1();
}

// A protected area the plan changes is cleared for the job (set back when
// it ends), and said.
void ClearProtectionInTheWay(TFlashJob& Job, TFlashProgrammer& Programmer, const TFlashPlan& Plan)
{
    const std::string Protection = Programmer.ProtectionInTheWay(Plan);
    if (Protection.empty())
        return;
    try {
        Programmer.ClearProtectionForTheJob();
    } catch (const TStatusLocked& Locked) {
        throw std::runtime_error(ProtectionLockedText(Protection, Locked.what()));
    }
    Job.Say(ProtectionClearedText(Protection));
}

} // namespace

TFlashPage::TFlashPage(TSession& Session, const TFileDialogs& Dialogs, QWidget* Parent)
    : QWidget(Parent)
    , Session(Session)
    , Dialogs(Dialogs)
    , Job(new TFlashJob(Session, this))
{
    setObjectName(QStringLiteral("FlashPage"));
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
        QStringLiteral("Buffer|Type over the hex or the text (Ctrl+T goes between them); "
                       "Shift selects; bytes that differ from what the chip holds, once known, are red"));

    btnRead = Button("&Read", "btnRead", "Read|Read the whole chip into the buffer");
    btnVerify = Button("Verif&y", "btnVerify", "Verify|Compare the chip with the buffer");
    btnErase = Button("&Erase", "btnErase", "Erase|Erase the whole chip, or the blocks of the selection");
    btnWrite = Button("&Write", "btnWrite", "Write|Write the buffer to the chip: only what differs");
    btnAuto = Button("&Auto", "btnAuto", "Auto|Write the buffer, then verify it");
    btnStop = Button("Stop", "btnStop", "Stop|Stop after the chip operation under way (Esc)");
    btnStop->setShortcut(Qt::Key_Escape);
    barProgress = new QProgressBar;
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setAccessibleName(QStringLiteral("Progress"));
    barProgress->setTextVisible(true);
    labProgress = new QLabel(QStringLiteral("No work under way"));
    labProgress->setObjectName(QStringLiteral("labProgress"));
    lstLog = new QListWidget;
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setAccessibleName(QStringLiteral("Flash Log"));
    lstLog->setFixedHeight(LogRows * lstLog->fontMetrics().height() + 6);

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
    for (QPushButton* Action : {btnRead, btnVerify, btnErase, btnWrite, btnAuto, btnStop}) {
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
    Page->addWidget(HexView, 1);
    Page->addLayout(ActionRow);
    Page->addWidget(labProgress);
    Page->addWidget(lstLog);
}

void TFlashPage::Connect()
{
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
    connect(btnStop, &QPushButton::clicked, this, [this] { StopWork(); });
    connect(edtGoTo, &QLineEdit::returnPressed, this, HandlerEdge(this, [this] { edtGoToEnter(); }));
    connect(edtFind, &QLineEdit::returnPressed, this, HandlerEdge(this, [this] { btnFindClick(); }));
    connect(cmbPart, &QComboBox::activated, this, HandlerEdge(this, [this](int Index) { cmbPartChange(Index); }));
    connect(
        Job, &TFlashJob::Said, this, [this](const QString& Line) { Log(Current ? Current->Name : QString(), Line); });
    connect(Job, &TFlashJob::Progress, this, &TFlashPage::ShowProgress);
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
    Job->Stop();
    btnStop->setEnabled(false);
    labProgress->setText(labProgress->text() + QStringLiteral(" (stopping after the operation under way)"));
}

void TFlashPage::StopAndWait()
{
    Job->StopAndWait();
}

void TFlashPage::SetWorking(bool On)
{
    const bool Known = Detected.has_value();
    btnDetect->setEnabled(!On);
    cmbPart->setEnabled(!On);
    btnStatus->setEnabled(!On && Known);
    for (QPushButton* Action : {btnOpen, btnSave, btnFill, btnRead, btnVerify, btnErase, btnWrite, btnAuto})
        Action->setEnabled(!On && Known);
    edtGoTo->setEnabled(Known);
    edtFind->setEnabled(Known);
    btnFind->setEnabled(Known);
    btnStop->setEnabled(On);
    HexView->SetWritable(On || !Known ? nullptr : &Bytes);
}

void TFlashPage::Log(const QString& Action, const QString& Text)
{
    const QString Line = QStringLiteral("%1  %2%3")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                 Action.isEmpty() ? QString() : Action + QStringLiteral(": "), Text);
    lstLog->addItem(Line);
    lstLog->scrollToBottom();
}

void TFlashPage::ShowProgress(const QString& NewPhase, quint64 Done, quint64 Total)
{
    if (NewPhase != Phase) {
        Phase = NewPhase;
        PhaseClock.start();
    }
    const int Permille = Total == 0 ? 1000 : static_cast<int>(Done * 1000 / Total);
    barProgress->setRange(0, 1000);
    barProgress->setValue(Permille);
    barProgress->repaint();
    const double Seconds = std::max<qint64>(PhaseClock.elapsed(), 1) / 1000.0;
    const double Rate = double(Done) / Seconds;
    QString Text = QStringLiteral("%1: %2 of %3").arg(Phase, Amount(double(Done)), Amount(double(Total)));
    if (Done > 0 && Done < Total)
        Text += QStringLiteral(", %1/s, %2 s left")
                    .arg(Amount(Rate))
                    .arg(static_cast<qint64>(double(Total - Done) / std::max(Rate, 1.0)) + 1);
    labProgress->setText(Text);
}

void TFlashPage::Begin(TAction Action)
{
    Current = std::move(Action);
    Phase.clear();
    barProgress->setValue(0);
    labProgress->setText(Current->Name + QStringLiteral("..."));
    SetWorking(true);
    emit Working(true);
    Job->Start([this, Work = Current->Work](TFlashJob& Running) {
        PutLinesAtRest(Session.Port());
        Work(Running);
    });
}

void TFlashPage::JobEnded()
{
    const TAction Action = std::move(*Current);
    Current.reset();
    SetWorking(false);
    emit Working(false);
    if (Action.Anyway)
        Action.Anyway();
    try {
        if (const std::exception_ptr Failure = Job->Failure())
            std::rethrow_exception(Failure);
    } catch (const TFlashStopped& Stop) {
        const QString Text = QStringLiteral("stopped")
            + (Action.Stopped ? QLatin1Char(' ') + Words(Action.Stopped(Stop.Done)) : QString());
        labProgress->setText(Action.Name + QStringLiteral(": ") + Text);
        Log(Action.Name, Text);
        ShowMessage(this, Action.Name + QStringLiteral(": ") + Text);
        return;
    } catch (const std::exception& Error) {
        const QString Text = QString::fromLocal8Bit(Error.what());
        labProgress->setText(Action.Name + QStringLiteral(" failed"));
        Log(Action.Name, Text);
        ShowErrorBox(this, Action.Name + QStringLiteral(": ") + Text);
        return;
    }
    labProgress->setText(Action.Name + QStringLiteral(": done"));
    if (Action.Then)
        HandlerEdge(this, Action.Then)();
}

void TFlashPage::RequireChip() const
{
    if (!Detected)
        throw std::runtime_error("no chip is known yet: press Detect");
}

void TFlashPage::RequireChangeable() const
{
    RequireChip();
    if (Detected->Ambiguous)
        throw std::runtime_error(Detected->Ambiguity() + ": choose which under \"Part\"; nothing was changed");
}

TFlashChip TFlashPage::SameChip()
{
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
    labProtection->setText(
        QStringLiteral("Protection: ") + Words(ProtectionText(Chip.Part, Registers.Sr1, Registers.Sr2)));
    const bool Choosing = Chip.Candidates.size() > 1;
    labPart->setVisible(Choosing);
    cmbPart->setVisible(Choosing);
    cmbPart->clear();
    for (const std::string& Candidate : Chip.Candidates)
        cmbPart->addItem(Words(Candidate));
    cmbPart->setCurrentIndex(ChosenPart.empty() ? -1 : cmbPart->findText(Words(ChosenPart)));
}

void TFlashPage::btnDetectClick()
{
    auto Found = std::make_shared<TFlashChip>();
    auto Status = std::make_shared<TStatusRegisters>();
    Begin({QStringLiteral("Detect"),
        [this, Found, Status](TFlashJob& Job) {
            TFlashBus Bus(Session);
            *Found = IdentifyFlashChip(Bus, ChosenPart);
            *Status = ReadStatusRegisters(Bus, Found->Part);
            Job.Say(ChipText(*Found, PartChooses));
        },
        {},
        [this, Found, Status] {
            Detected = *Found;
            Registers = *Status;
            if (Bytes.size() != Found->Part.Size) {
                Bytes.assign(Found->Part.Size, 0xFF);
                Baseline = Bytes;
                SetChipContentKnown(false);
                HexView->BytesChanged();
            }
            ShowChip();
            SetWorking(false);
        },
        // A chip that no longer answers is no longer known.
        [this] {
            if (Job->Failure()) {
                Detected.reset();
                ShowChip();
                SetWorking(false);
            }
        }});
}

void TFlashPage::cmbPartChange(int Index)
{
    if (Index < 0)
        return;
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
        {},
        [this, Status] {
            Registers = *Status;
            ShowChip();
            TFlashStatusDialog Dialog(Detected->Part, Registers, this);
            if (ExecModal(Dialog) == QDialog::Accepted)
                SetProtection(Dialog.Wanted());
        },
        {}});
}

void TFlashPage::SetProtection(const TStatusRegisters& Wanted)
{
    RequireChangeable();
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
            Job.Say(ProtectionSetText(ProtectionText(Programmer.Part(), After->Sr1, After->Sr2)));
        },
        {},
        [this, After] {
            Registers = *After;
            ShowChip();
        },
        {}});
}

void TFlashPage::btnOpenClick()
{
    RequireChip();
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Open a Flash Image"),
        QStringLiteral("Images (*.bin *.rom *.img);;All files (*)"), QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    const QFileInfo Info(Path);
    const uint64_t Size = Bytes.size();
    if (!Info.isFile())
        RaiseFileError("Cannot open", Path, QStringLiteral("It is no regular file: nothing was loaded."));
    if (Info.size() == 0)
        RaiseFileError("Cannot open", Path, QStringLiteral("It is empty: nothing was loaded."));
    if (uint64_t(Info.size()) > Size)
        RaiseFileError("Cannot open", Path,
            QStringLiteral("It is %1 bytes, more than the chip's %2: nothing was loaded.").arg(Info.size()).arg(Size));
    uint64_t Offset = 0;
    if (uint64_t(Info.size()) < Size) {
        const uint64_t Last = Size - uint64_t(Info.size());
        const std::optional<QString> Typed = AskText(this,
            QStringLiteral("%1 is %2 bytes. Load it at the address (0x000000 to %3):")
                .arg(Info.fileName())
                .arg(Info.size())
                .arg(Words(HexAddress(Last))),
            Words(HexAddress(std::min<uint64_t>(HexView->Cursor(), Last))));
        if (!Typed)
            return;
        const std::optional<uint64_t> At = TypedAddress(*Typed);
        if (!At || *At > Last)
            throw std::runtime_error("'" + Typed->toStdString() + "' is no address from 0x000000 to " + HexAddress(Last)
                + " where the file fits: nothing was loaded");
        Offset = *At;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open", Path, File.errorString());
    const QByteArray Read = File.read(Info.size());
    if (Read.size() != Info.size())
        RaiseFileError("Cannot read", Path, QStringLiteral("It changed while it was read: nothing was loaded."));
    std::copy(Read.begin(), Read.end(), Bytes.begin() + static_cast<ptrdiff_t>(Offset));
    HexView->BytesChanged();
    HexView->Select(Offset, static_cast<size_t>(Read.size()));
    Log(QStringLiteral("Open"),
        QStringLiteral("loaded %1 bytes of %2 at %3").arg(Read.size()).arg(Path, Words(HexAddress(Offset))));
}

void TFlashPage::btnSaveClick()
{
    RequireChip();
    const size_t From = HexView->SelectionLength() > 0 ? HexView->SelectionStart() : 0;
    const size_t Count = HexView->SelectionLength() > 0 ? HexView->SelectionLength() : Bytes.size();
    const QString Path = ChosenFile(Dialogs.SaveAs,
        HexView->SelectionLength() > 0 ? QStringLiteral("Save the Selection") : QStringLiteral("Save the Buffer"),
        QStringLiteral("Images (*.bin);;All files (*)"), QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray(reinterpret_cast<const char*>(Bytes.data() + From), static_cast<qsizetype>(Count)));
    Log(QStringLiteral("Save"),
        QStringLiteral("saved %1 bytes from %2 to %3").arg(Count).arg(Words(HexAddress(From)), Path));
}

void TFlashPage::btnFillClick()
{
    RequireChip();
    const size_t Count = HexView->SelectionLength();
    if (Count == 0)
        throw std::runtime_error("select the bytes to fill first (Shift with the arrows, or drag)");
    const std::optional<QString> Typed = AskText(
        this, QStringLiteral("Fill the %1 selected bytes with the byte (hex):").arg(Count), QStringLiteral("FF"));
    if (!Typed)
        return;
    bool Ok = false;
    const uint Value = Typed->trimmed().remove(QStringLiteral("0x"), Qt::CaseInsensitive).toUInt(&Ok, 16);
    if (!Ok || Value > 0xFF)
        throw std::runtime_error("'" + Typed->toStdString() + "' is no byte: give two hex digits, 00 to FF");
    const size_t From = HexView->SelectionStart();
    std::fill_n(Bytes.begin() + static_cast<ptrdiff_t>(From), Count, static_cast<uint8_t>(Value));
    HexView->viewport()->update();
}

void TFlashPage::edtGoToEnter()
{
    RequireChip();
    const std::optional<uint64_t> At = TypedAddress(edtGoTo->text());
    if (!At || *At >= Bytes.size())
        throw std::runtime_error(
            "'" + edtGoTo->text().toStdString() + "' is no address in the buffer (" + SpanText(0, Bytes.size()) + ")");
    HexView->Select(*At, 0);
    HexView->setFocus();
}

void TFlashPage::btnFindClick()
{
    RequireChip();
    const QByteArray Typed = Pattern(edtFind->text());
    const std::vector<uint8_t> Wanted(Typed.begin(), Typed.end());
    if (Wanted.empty())
        throw std::runtime_error("type the bytes (DE AD BE EF) or the text to find first");
    const auto Begin = Bytes.begin();
    const auto From = Begin + static_cast<ptrdiff_t>(std::min(HexView->Cursor() + 1, Bytes.size()));
    auto Found = std::search(From, Bytes.end(), Wanted.begin(), Wanted.end());
    if (Found == Bytes.end())
        Found = std::search(Begin, Bytes.end(), Wanted.begin(), Wanted.end());
    if (Found == Bytes.end()) {
        ShowMessage(this, QStringLiteral("%1 is not in the buffer.").arg(edtFind->text().trimmed()));
        return;
    }
    HexView->Select(static_cast<size_t>(Found - Begin), Wanted.size());
}

void TFlashPage::SetChipContentKnown(bool Known)
{
    ChipContentKnown = Known;
    HexView->SetBaseline(Known ? &Baseline : nullptr);
}

void TFlashPage::btnReadClick()
{
    RequireChip();
    if (ChipContentKnown && Bytes != Baseline
        && !AskToGoOn(this,
            QStringLiteral("The buffer holds changes the chip does not (marked red). Reading the chip replaces "
                           "them. Read it?")))
        return;
    auto Read = std::make_shared<std::vector<uint8_t>>();
    const uint32_t Size = Detected->Part.Size;
    Begin({QStringLiteral("Read"),
        [this, Read, Size](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            *Read = Programmer.Read(0, Size, Job.ProgressOf(QStringLiteral("reading")));
            Programmer.Finish();
            Job.Say(ReadText(Size, 0));
        },
        [Size](uint64_t Done) { return StoppedReadingText(0, Done, Size) + "; the buffer was not changed"; },
        [this, Read] {
            Bytes = *Read;
            Baseline = Bytes;
            SetChipContentKnown(true);
            HexView->BytesChanged();
        },
        {}});
}

void TFlashPage::btnVerifyClick()
{
    RequireChip();
    auto Data = std::make_shared<const std::vector<uint8_t>>(Bytes);
    auto Difference = std::make_shared<std::optional<uint32_t>>();
    Begin({QStringLiteral("Verify"),
        [this, Data, Difference](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            *Difference = Programmer.Verify(0, *Data, Job.ProgressOf(QStringLiteral("verifying")));
            Programmer.Finish();
            if (*Difference)
                throw std::runtime_error(VerifyFailedText(**Difference));
            Job.Say(VerifiedText(Data->size(), 0));
        },
        [](uint64_t Done) { return StoppedVerifyingText(0, Done); }, {},
        [this, Difference] {
            if (*Difference)
                HexView->Select(**Difference, 1);
        }});
}

void TFlashPage::btnEraseClick()
{
    RequireChangeable();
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
            ClearProtectionInTheWay(Job, Programmer, Plan);
            Programmer.Execute(Plan, Job.ProgressOf(QStringLiteral("erasing")));
            Programmer.Finish();
            Job.Say(ErasedText(Plan));
        },
        [Plan](uint64_t Done) {
            return Done == 0 ? std::string("before the erase began")
                             : "after erasing " + SpanText(Plan.Erases.front().Address, Done);
        },
        [this, Plan] {
            for (const TPlannedErase& Erase : Plan.Erases)
                std::fill_n(Baseline.begin() + Erase.Address, Erase.Size, 0xFF);
            if (Plan.Erases.front().Chip)
                SetChipContentKnown(true);
            HexView->viewport()->update();
        },
        {}});
}

void TFlashPage::btnWriteClick()
{
    PlanAndWrite(QStringLiteral("Write"), false);
}

void TFlashPage::btnAutoClick()
{
    PlanAndWrite(QStringLiteral("Auto"), true);
}

void TFlashPage::PlanAndWrite(const QString& Name, bool ThenVerify)
{
    RequireChangeable();
    auto Data = std::make_shared<const std::vector<uint8_t>>(Bytes);
    auto Plan = std::make_shared<TFlashPlan>();
    auto Text = std::make_shared<std::string>();
    Begin({Name,
        [this, Data, Plan, Text](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            *Plan = Programmer.PlanWrite(0, *Data, Job.ProgressOf(QStringLiteral("reading")));
            *Text = PlanText(Programmer.Part(), *Plan, Programmer.Cost());
            Programmer.Finish();
            Job.Say("plan: " + *Text);
        },
        [Data](uint64_t Done) { return StoppedReadingText(0, Done, Data->size()) + "; nothing was changed"; },
        [this, Name, ThenVerify, Data, Plan, Text] {
            if (!Plan->Erases.empty() || !Plan->Pages.empty()) {
                const std::string Protection = ProtectionInTheWay(Detected->Part, Registers, *Plan);
                const QString Guard = Protection.empty()
                    ? QString()
                    : QStringLiteral("\n\nThe area to change is protected (%1): it is cleared for this write and "
                                     "set back at its end.")
                          .arg(Words(Protection));
                labProgress->setText(Name + QStringLiteral(": planned, waiting for the answer"));
                if (!AskToGoOn(this,
                        QStringLiteral("Write the buffer to the %1?\n\n%2%3")
                            .arg(Words(Detected->Name()), Words(*Text), Guard))) {
                    Log(Name, QStringLiteral("cancelled: nothing was changed"));
                    return;
                }
            }
            WriteByPlan(Name, ThenVerify, *Data, *Plan);
        },
        {}});
}

void TFlashPage::WriteByPlan(
    const QString& Name, bool ThenVerify, const std::vector<uint8_t>& Written, const TFlashPlan& Planned)
{
    auto Data = std::make_shared<const std::vector<uint8_t>>(Written);
    auto Plan = std::make_shared<const TFlashPlan>(Planned);
    auto Difference = std::make_shared<std::optional<uint32_t>>();
    Begin({Name,
        [this, Data, Plan, ThenVerify, Difference](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, *Detected, DefaultFlashTimeoutMs);
            ClearProtectionInTheWay(Job, Programmer, *Plan);
            try {
                Programmer.Execute(*Plan, Job.ProgressOf(QStringLiteral("writing")));
            } catch (const TFlashStopped&) {
                throw;
            } catch (const std::exception& Error) {
                const size_t Left = Programmer.Unfinished().size();
                if (Left == 0)
                    throw;
                throw std::runtime_error(std::string(Error.what()) + "; " + std::to_string(Left)
                    + (Left == 1 ? " erased block" : " erased blocks")
                    + " may not hold what the buffer holds for them: write it again");
            }
            Job.Say(WroteText(Data->size(), 0));
            if (ThenVerify) {
                *Difference = Programmer.Verify(0, *Data, Job.ProgressOf(QStringLiteral("verifying")));
                if (*Difference)
                    throw std::runtime_error(VerifyFailedText(**Difference));
                Job.Say(VerifiedText(Data->size(), 0));
            }
            Programmer.Finish();
        },
        [Data](uint64_t Done) { return StoppedWritingText(0, Done, Data->size(), "the buffer"); },
        [this, Data] {
            Baseline = *Data;
            SetChipContentKnown(true);
        },
        // The protection is as it was: cleared for the write, set back.
        [this, Difference] {
            if (*Difference)
                HexView->Select(**Difference, 1);
            HexView->viewport()->update();
        }});
}
