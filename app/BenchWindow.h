#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QFileDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class TDecoderView;
class TVs10xxView;
class TDisplayPanelView;
class TFlashView;
class TLcdPanelView;
class TLogicAnalyserView;
class QListWidget;
class QTabWidget;
class QListWidgetItem;
class TSimulatedBench;
class TSession;
class TVcdFile;
class TCaptureOnBench;

// The bench beside the main window: which device hangs on the port, that
// device live, the bench's timing, and the wire as a logic analyser sees it.
// Views repaint from a timer; the bus never waits for them.
class TfrmBench final : public QWidget {
public:
    static constexpr int RefreshMs = 100;

    TfrmBench(TSimulatedBench& Sim, TSession& Session, QWidget* Parent = nullptr);
    ~TfrmBench() override;

    // Reads the bench and its models again.
    void Refresh();

    void cmbDeviceChange();
    void spnAccessTimeChange();
    void chkPacedClick();
    void cmbPortReadsChange();
    void cmbCrystalChange();
    void edtPanelChange();
    void cmbModuleChange();
    size_t ModuleShown() const;
    void btnPowerCycleClick();
    void btnExportVcdClick();
    void btnRecordVcdClick();
    void btnOpenCaptureClick();

    QComboBox* cmbDevice = nullptr;
    QLabel* labPlugged = nullptr;
    QSpinBox* spnAccessTime = nullptr;
    QCheckBox* chkPaced = nullptr;
    QComboBox* cmbPortReads = nullptr;
    QComboBox* cmbCrystal = nullptr;
    QLineEdit* edtPanel = nullptr;
    QComboBox* cmbModule = nullptr;
    QPushButton* btnPowerCycle = nullptr;
    QPushButton* btnExportVcd = nullptr;
    QPushButton* btnRecordVcd = nullptr;
    QPushButton* btnOpenCapture = nullptr;
    QCheckBox* chkCapturePowerOn = nullptr;
    QLabel* labRecording = nullptr;
    QScrollArea* ViewArea = nullptr; // the plugged device's view
    QStackedWidget* Views = nullptr;
    TFlashView* FlashView = nullptr;
    TLcdPanelView* LcdView = nullptr;
    TDecoderView* DecoderView = nullptr;
    TVs10xxView* Vs1003View = nullptr;
    TVs10xxView* Vs1053View = nullptr;
    TDisplayPanelView* DisplayView = nullptr;
    TLogicAnalyserView* Analyser = nullptr;
    QSplitter* Split = nullptr;
    QTabWidget* Lower = nullptr; // the analyser and the log
    QListWidget* lstBenchLog = nullptr;
    QLabel* labLogDropped = nullptr;
    QPushButton* btnClearLog = nullptr;
    QFileDialog* dlgOpen = nullptr;
    QFileDialog* dlgSave = nullptr;

    // An entry of the log clicked: the analyser goes to its time, and within
    // an opened capture the LCD or flash view shows the chip as it was then.
    void lstBenchLogClick(QListWidgetItem* Item);

private:
    QWidget* MakeSettings();
    QWidget* MakeLog();
    void RefreshLog();
    void ShowView(int Index);
    void GiveViewRoom();
    void ShowCrystal(bool Vs10xxBoard);
    // Ends a recording to a file and puts the file in place.
    void StopRecording();

    TSimulatedBench& Sim;
    TSession& Session;
    std::unique_ptr<TVcdFile> Recording;
    std::unique_ptr<TCaptureOnBench> Capture;
    QString RecordingPath;
    QTimer Timer;
    int ShownView = -1;
    int RoomGiven = -1; // the view's height the splitter was last moved for
    uint64_t LogEntriesShown = UINT64_MAX; // entries ever added, as last shown; none shown yet
};
