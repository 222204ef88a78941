#pragma once

#include "flash/FlashChip.h"
#include "flash/FlashPlan.h"
#include "flash/FlashStatus.h"
#include "widgets/FileChoice.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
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
class THexView;
class TSession;

// The "Flash" page: the chip on the session's port found and described, a
// buffer of its size to look at and edit, and the programmer's work on it
// (read, verify, erase, write) run off the event loop with its progress, a
// Stop, and a line in the log for every result.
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
    // Stops the work under way and waits for it, before the port closes.
    void StopAndWait();

    const std::vector<uint8_t>& Buffer() const { return Bytes; }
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

signals:
    // Work on the chip began (true) or ended (false).
    void Working(bool On);

private:
    // One action of the page: its work on the job's thread, then what the
    // window does with the result on its own.
    struct TAction {
        QString Name;
        std::function<void(TFlashJob&)> Work;
        // What a stop left, after "stopped ": Done bytes of the work's (none
        // for work too short to take a stop).
        std::function<std::string(uint64_t Done)> Stopped;
        // After the work ended well.
        std::function<void()> Then;
        // After the work ended, well or not.
        std::function<void()> Anyway;
    };

    void MakeControls();
    void Connect();
    void Begin(TAction Action);
    void JobEnded();
    void ShowProgress(const QString& Phase, quint64 Done, quint64 Total);
    void Log(const QString& Action, const QString& Text);
    void SetWorking(bool On);
    void ShowChip();
    // The chip the page detected, checked to answer still (on the job's
    // thread).
    TFlashChip SameChip();
    void RequireChip() const;
    // A chip that may be changed: not one of parts sharing an ID that behave
    // differently, until "Part" says which.
    void RequireChangeable() const;
    // The write and, where ThenVerify, the verify after it: the plan read and
    // shown first, the chip changed only once it is confirmed.
    void PlanAndWrite(const QString& Name, bool ThenVerify);
    void WriteByPlan(const QString& Name, bool ThenVerify, const std::vector<uint8_t>& Data, const TFlashPlan& Plan);
    void SetProtection(const TStatusRegisters& Wanted);
    // Whether the page knows what the chip holds (read, written or erased
    // whole since it was detected): only then are differing bytes marked.
    void SetChipContentKnown(bool Known);

    TSession& Session;
    TFileDialogs Dialogs;
    TFlashJob* Job = nullptr;
    std::optional<TAction> Current;
    std::optional<TFlashChip> Detected;
    TStatusRegisters Registers;
    std::string ChosenPart;
    // What the page holds, and what the chip held when last read, written or
    // erased (where they differ the view marks the byte).
    std::vector<uint8_t> Bytes;
    std::vector<uint8_t> Baseline;
    bool ChipContentKnown = false;
    QString Phase;
    QElapsedTimer PhaseClock;
};
