#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TfrmMain;
}
class QFileDialog;
class TBench;
class THintWatcher;

class TfrmMain final : public QMainWindow {
    Q_OBJECT

public:
    // Bench is the simulated bench when it is the port, else nullptr.
    explicit TfrmMain(TBench* Bench = nullptr, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    std::unique_ptr<Ui::TfrmMain> ui;
    QFileDialog* dlgOpen;
    QFileDialog* dlgSaveAs;

    // True while no MP3 playback runs; the page guard holds "VS1001K" otherwise.
    bool Stopped = false;

    void FormCreate();
    void FormDestroy();
    void mnuExitClick();
    void PageControl1Changing(QObject* Sender, bool& AllowChange);
    void ApplicationHint(const QString& Hint);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void ConnectShellHandlers();
    void ApplyFormSettings();

    TBench* Bench;
    THintWatcher* HintWatcher = nullptr;
};
