#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TfrmMain;
}
class QFileDialog;
class TDecoderPage;
class TVs10xxPage;
class TDisplayPage;
class TFlashPage;
class TfrmAbout;
class TfrmSchematic;
class THintWatcher;
class TLcdPage;
class TSession;
class TSimulatedBench;
class TSpiPage;
class QLabel;

// The shell: menu, the four pages, the page guard, the status line with
// the hints, the dialogs, and on the bench the device of the page shown.
class TfrmMain final : public QMainWindow {
    Q_OBJECT

public:
    // Sim is the simulated bench when it is the session's port, else nullptr.
    explicit TfrmMain(TSession& Session, TSimulatedBench* Sim = nullptr, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    std::unique_ptr<Ui::TfrmMain> ui;
    QFileDialog* dlgOpen;
    QFileDialog* dlgSaveAs;
    TSpiPage* SpiPage;
    TLcdPage* LcdPage;
    TDecoderPage* DecoderPage;
    TVs10xxPage* Vs10xxPage;
    TFlashPage* FlashPage;
    TDisplayPage* DisplayPage;

    // The dialogs are made by the program entry, after this window.
    void AttachDialogs(TfrmAbout* About, TfrmSchematic* Schematic);
    // The bench window, when the simulated bench is the port; the menu item
    // shows only then.
    void AttachBenchWindow(QWidget* Bench);
    // Whether the page shown may be left now: not "VS1001K" while a file
    // plays, nor "Flash" while it works on the chip.
    bool MayLeavePage() const;
    // A stop signal: ends a playback at its next burst, as "Stop" does, and
    // lets the window close during the Flash page's work without asking.
    void StopForSignal();
    // On the Flash page, offers to put back what a write cut short left.
    void OfferFlashRecovery();
    // The name the port was chosen by (as --port takes it): the Port menu
    // checks it; the status line names the port.
    void SetPortName(const QString& Name);

    QLabel* labPort = nullptr;

signals:
    // Another port was chosen in the Port menu.
    void PortChosen(const QString& Name);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ApplyFormSettings();
    void AddPages();
    void ConnectMenu();
    void PageShown(int Index);
    void ShowHint(const QString& Hint);
    void ShowSchematic();
    void ShowAbout();
    void ShowBenchWindow();

    TSession& Session;
    TSimulatedBench* Sim;
    QString PortName;
    THintWatcher* HintWatcher = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmSchematic* frmSchematic = nullptr;
    QWidget* frmBench = nullptr;
    bool ClosingAfterFlashWork = false;
    bool SignalledToStop = false;
};
