#pragma once

#include "flash/FlashChip.h"
#include "flash/FlashPlan.h"
#include "flash/FlashRecovery.h"
#include "flash/FlashStatus.h"
#include "widgets/FileChoice.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TFlashJob;
class TFlashStopped;
class TFlashWrite;
class THexView;
class TSession;

// The "Flash" page: the chip on the session's port found and described, a
// buffer of its size to look at and edit, and the programmer's work on it
// (read, verify, erase, write, restore) run off the event loop with its
// progress, a Stop, and a line in the log for every result. The buffer knows
// which of its bytes were given (read from the chip, opened, typed, filled
// or pasted); a write changes only those, and the rest of the chip stays as
// it is.
class TFlashPage final : public QWidget {
    Q_OBJECT

public:
    TFlashPage(TSession& Session, const TFileDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TFlashPage() override;

    // Whether work on the chip is under way (the page may not be left, nor
    // the port changed).
    bool Busy() const;
    // Asks the work under way to stop after the chip operation it is in.
    void StopWork();
    // Asks the work under way to stop as the window is about to close: what
    // it left is logged and said on standard error, not in a box.
    void StopBeforeClosing();
    // Stops the work under way and waits for it, before the port closes;
    // what it left is logged and said on standard error.
    void StopAndWait();
    // A recovery file a cut-short write left in the user's data folder, the
    // newest; empty where there is none.
    std::string RecoveryLeft() const;
    // Asks whether to put it back, and does (the chip detected first).
    void OfferToPutBack(const std::string& Path);

    const std::vector<uint8_t>& Buffer() const { return Bytes; }
    bool IsGiven(size_t Index) const { return Index < Given.size() && Given[Index]; }
    const std::optional<TFlashChip>& Chip() const { return Detected; }

    QPushButton* btnDetect = nullptr;
    QLabel* labChip = nullptr;
    QLabel* labPart = nullptr;
    QComboBox* cmbPart = nullptr;
    QPushButton* btnStatus = nullptr;
    QLabel* labProtection = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnFill = nullptr;
    QLabel* labGoTo = nullptr;
    QLineEdit* edtGoTo = nullptr;
    QLabel* labFind = nullptr;
    QLineEdit* edtFind = nullptr;
    QPushButton* btnFind = nullptr;
    THexView* HexView = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnVerify = nullptr;
    QPushButton* btnErase = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnAuto = nullptr;
    QPushButton* btnRecover = nullptr;
    QPushButton* btnStop = nullptr;
    QProgressBar* barProgress = nullptr;
    QLabel* labProgress = nullptr;
    QListWidget* lstLog = nullptr;

    void btnDetectClick();
    void cmbPartChange(int Index);
    void btnStatusClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnFillClick();
    void edtGoToEnter();
    void btnFindClick();
    void btnReadClick();
    void btnVerifyClick();
    void btnEraseClick();
    void btnWriteClick();
    void btnAutoClick();
    void btnRecoverClick();

signals:
    // Work on the chip began (true) or ended (false).
    void Working(bool On);

private:
    // One action of the page: its work on the job's thread, then what the
    // window does with the result on its own.
    struct TAction {
        QString Name;
        std::function<void(TFlashJob&)> Work;
        // What a stop left, after "stopped " (none for work too short to
        // take a stop).
        std::function<std::string(const TFlashStopped&)> Stopped;
        // A failure's text with what it left.
        std::function<std::string(const std::string& Error)> Failed;
        // After the work ended well.
        std::function<void()> Then;
        // After the work ended, well or not.
        std::function<void()> Anyway;
    };
    // What a write cut short left in the recovery folder: written again, the
    // buffer takes what it holds under the given bytes (the oldest's first:
    // it holds what the chip held before any of them).
    struct TLeftBehind {
        std::string Path;
        TFlashRecovery Recovery;
    };

    void MakeControls();
    void Connect();
    void Begin(TAction Action);
    void JobEnded();
    // The end of the work said where a box cannot be shown (the window is
    // closing): in the log and on standard error.
    void EndQuietly();
    void ShowProgress(const QString& Phase, quint64 Done, quint64 Total);
    void ShowWaiting(const QString& What);
    void Log(const QString& Action, const QString& Text);
    void SetWorking(bool On);
    void ShowChip();
    // The chip the page detected, checked to answer still (on the job's
    // thread).
    TFlashChip SameChip();
    void RequireChip() const;
    // A chip that may be changed: not one of parts sharing an ID that behave
    // differently, until "Part" says which.
    // A chip that may be changed: one part known, and for a 1.8 V part the
    // adapter's voltage confirmed (asked once a chip). False when the user
    // cancelled at that question, which Action's log line then says.
    [[nodiscard]] bool RequireChangeable(const QString& Action);
    // The given bytes as spans, with what a write cut short left under them.
    std::vector<TFlashSpan> SpansToWrite() const;
    // The write and, where ThenVerify, the verify after it: the plan read and
    // shown first, the chip changed only once it is confirmed.
    void PlanAndWrite(const QString& Name, bool ThenVerify);
    void WriteByPlan(const QString& Name, bool ThenVerify, const std::shared_ptr<TFlashWrite>& Write);
    // Puts back what a recovery file holds, once asked.
    void RestoreFrom(const std::string& Path);
    void SetProtection(const TStatusRegisters& Wanted);
    // What the page knows the chip holds, From and Count bytes of it (read,
    // written or erased since it was detected): only there are bytes that
    // differ marked. Unknown: nothing is known of it any more.
    void ChipHolds(size_t From, size_t Count);
    void ChipUnknown();
    // Given bytes the chip is known not to hold (marked red).
    bool ChangesNotWritten() const;
    void MarkGiven(size_t From, size_t Count);

    TSession& Session;
    TFileDialogs Dialogs;
    TFlashJob* Job = nullptr;
    std::optional<TAction> Current;
    std::optional<TFlashChip> Detected;
    TStatusRegisters Registers;
    std::string ChosenPart;
    // What the page holds, which of it was given, and what the chip held when
    // last read, written or erased, where that is known (where they differ
    // the view marks it).
    std::vector<uint8_t> Bytes;
    std::vector<bool> Given;
    std::vector<uint8_t> Baseline;
    std::vector<bool> ChipKnown;
    std::vector<TLeftBehind> LeftBehind;
    // A recovery file to put back once the chip is detected.
    std::string RestoreAfterDetect;
    QString Phase;
    QElapsedTimer PhaseClock;
    bool Closing = false;
    bool VoltageConfirmed = false;
};
