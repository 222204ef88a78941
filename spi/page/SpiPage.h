#pragma once

#include "spi/CommandObjects.h"
#include "widgets/FileChoice.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TSpiPage;
}
class QPushButton;
class TSession;

// The "SPI" page: the port lines, a manual console, and the command editor
// with its command set, kept in .cms files.
class TSpiPage final : public QWidget {
    Q_OBJECT

public:
    TSpiPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent = nullptr);
    ~TSpiPage() override;

    std::unique_ptr<Ui::TSpiPage> ui;

    const TCommandList& CommandList() const { return Commands; }
    void ClearCommandList();

    // The shell's File menu acts on this page's command set.
    void SaveCommandSetAs();
    void OpenCommandSet();

signals:
    // A command set was read from the file of this name.
    void CommandSetOpened(const QString& FileName);

private:
    void ConnectControls();

    // Lines and manual console.
    void InitPort();
    void ToggleLine(uint8_t Pin, QPushButton* Button);
    void SendOrReadByte();
    void ClearInputData();
    uint8_t OrientationOrder() const;

    // Command editor.
    void FilterHexKey(QChar& Key);
    void AddDataItem();
    void InsertDataItem();
    void RemoveDataItem();
    void ClearDataList();
    int SelectedDataRow() const;
    void SendDataListFramed();
    void AddCommand();
    void ShowSelectedCommand();
    void RemoveCommand();
    void SendSelectedCommand();
    std::string ConstantFromData1() const;
    TSPICommand* SelectedCommand() const;
    void SendItems(const std::vector<std::string>& Items, uint8_t Order);
    void EmptyEditor();

    TSession& Session;
    TFileDialogs Dialogs;
    TCommandList Commands;
};
