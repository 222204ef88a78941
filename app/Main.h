#pragma once

#include "lcd/FontGenerator.h"
#include "spi/CommandObjects.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmMain;
}
class QFileDialog;
class QPushButton;
class TfrmAbout;
class TfrmSchematic;
class THintWatcher;
class TImageView;
class TSimulatedBench;

class TfrmMain final : public QMainWindow {
    Q_OBJECT

public:
    // Sim is the simulated bench when it is the port, else nullptr.
    explicit TfrmMain(TSimulatedBench* Sim = nullptr, QWidget* Parent = nullptr);
    ~TfrmMain() override;

    std::unique_ptr<Ui::TfrmMain> ui;
    QFileDialog* dlgOpen;
    QFileDialog* dlgSaveAs;

    std::unique_ptr<TCommandList> CommandList;
    // The font editor's grid: cell geometry and state, [column][row].
    int32_t CellGapX = 1;
    int32_t CellGapY = 1;
    int32_t GridColumns = 6;
    int32_t GridRows = 8;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    uint8_t FontGrid[8][8] = {};
    // True while no MP3 playback runs; the page guard holds "VS1001K" otherwise.
    bool Stopped = false;
    TCustomFont CustomFont{};
    // Where the preview's arrow cursor was last drawn into LcdBuffer.
    uint8_t CursorX = 0;
    uint8_t CursorY = 0;

    // Shell.
    void FormCreate();
    void FormDestroy();
    void mnuExitClick();
    void PageControl1Changing(QObject* Sender, bool& AllowChange);
    void ApplicationHint(const QString& Hint);
    void mnuSchematicsClick();
    void mnuAboutClick();
    void mnuBenchClick();
    // The dialogs are made by the program entry, after this window.
    void AttachDialogs(TfrmAbout* About, TfrmSchematic* Schematic);
    // The bench window, when the simulated bench is the port; the menu item
    // shows only then.
    void AttachBenchWindow(QWidget* Bench);

    // "SPI" page: lines and manual console.
    void btnInitSPIClick();
    void btnToggleClockClick();
    void btnToggleDataClick();
    void btnToggleCEClick();
    void btnToggleResetClick();
    void btnToggleBSynchClick();
    void btnSendByteClick();
    void btnClearClick();

    // "SPI" page: data items and the command set.
    void SendDataItem(const std::string& Item, uint8_t Order);
    void ClearCommandList();

    // "SPI" page: command editor.
    void edtDataKeyPress(QObject* Sender, QChar& Key);
    void btnAddDataByteClick();
    void Button5Click();
    void Button4Click();
    void Button6Click();
    void btnSendDataListClick();
    void btnAddCommandClick();
    void lstCommandListClick();
    void btnRemoveCommandClick();
    void btnSendCommandClick();

    // "SPI" page: command-set files.
    void mnuSaveAsClick();
    void mnuOpenClick();

    // "Nokia" page: LCD controller and preview.
    void Button1Click();
    void btnClearDisplayClick();
    void scrContrastChange();
    void scrTempControlChange();
    void scrVoltageChange();
    void radModeClick();
    void Image2MouseMove(int X, int Y);
    void Button2Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();

    // "Nokia" page: graphic converter.
    void Button3Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();

    // "Nokia" page: font generator.
    void InitFontGrid(TImageView* Image, int Columns, int Rows);
    void DrawGridCell(TImageView* Image, int Column, int Row, bool Set);
    void LcdSendChar(uint8_t Code);
    void LcdSendText(const std::string& Text);
    void Button7Click();
    void Button11Click();
    void Button12Click();
    void scrGraphicWidthChange();
    void scrCharacterChange();
    void radFontTypeClick();
    void ImageMouseDown(Qt::MouseButton Button, int X, int Y);
    void ImageMouseMove(int X, int Y);
    void btnComputeClick();

    // "VS1001K" page: decoder control.
    void btnInitVS1010Click();
    void btnSineOnClick();
    void btnSineOffClick();
    void ScrVolLeftChange();
    void scrVolRightChange();

    // "VS1001K" page: MP3 player.
    void btnSendMP3Click();
    void btnStopClick();
    void chkReadTimeClick();
    void ReadDecodeTime(QString& Text);
    void ReadStreamInfo(QString& Text);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void ApplyFormSettings();
    void ConnectShellHandlers();
    // Runs Handler through the handler edge whenever Sender emits Signal.
    template <typename TSender, typename TSignal>
    void Connect(TSender* Sender, TSignal Signal, void (TfrmMain::*Handler)());
    void ConnectSpiPage();
    void ConnectLcdPage();
    void ConnectDecoderPage();
    void SendVolume();
    uint8_t SelectedFontColumn(int Code, int Column) const;
    void PageShown(int Index);

    uint8_t OrientationOrder() const;
    void ToggleLine(uint8_t Pin, QPushButton* Button);
    std::string ConstantFromData1() const;
    TSPICommand* SelectedCommand() const;
    void SendFramed(const std::vector<std::string>& Items, uint8_t Order);
    void EmptyEditor();

    TSimulatedBench* Sim;
    THintWatcher* HintWatcher = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmSchematic* frmSchematic = nullptr;
    QWidget* frmBench = nullptr;
};
