// "SPI" page: how its controls reach their handlers.
#include "HandlerEdge.h"
#include "KeyPressFilter.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include <QFont>

void TfrmMain::ConnectSpiPage()
{
    for (QGroupBox* Group : {ui->radClock, ui->radData, ui->radChipEnable, ui->radReset, ui->radBSynch,
             ui->radOrientation, ui->radDataLength})
        MakeRadioGroup(Group);
    for (QLineEdit* Field : {ui->edtData1, ui->edtData2, ui->edtData3, ui->edtData4}) {
        MakeUpperCase(Field);
        new TKeyPressFilter(Field, [this](QObject* Sender, QChar& Key) { edtDataKeyPress(Sender, Key); });
    }
    QFont Listing;
    Listing.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    Listing.setStyleHint(QFont::TypeWriter);
    Listing.setPixelSize(11);
    ui->lstDataOut->setFont(Listing);

    const auto On = [this](QPushButton* Button, void (TfrmMain::*Handler)()) {
        connect(Button, &QPushButton::clicked, this, HandlerEdge(this, [this, Handler] { (this->*Handler)(); }));
    };
    On(ui->btnInitSPI, &TfrmMain::btnInitSPIClick);
    On(ui->btnToggleClock, &TfrmMain::btnToggleClockClick);
    On(ui->btnToggleData, &TfrmMain::btnToggleDataClick);
    On(ui->btnToggleCE, &TfrmMain::btnToggleCEClick);
    On(ui->btnToggleReset, &TfrmMain::btnToggleResetClick);
    On(ui->btnToggleBSynch, &TfrmMain::btnToggleBSynchClick);
    On(ui->btnSendByte, &TfrmMain::btnSendByteClick);
    On(ui->btnClear, &TfrmMain::btnClearClick);
    On(ui->btnAddDataByte, &TfrmMain::btnAddDataByteClick);
    On(ui->Button5, &TfrmMain::Button5Click);
    On(ui->Button4, &TfrmMain::Button4Click);
    On(ui->Button6, &TfrmMain::Button6Click);
    On(ui->btnSendDataList, &TfrmMain::btnSendDataListClick);
    On(ui->btnAddCommand, &TfrmMain::btnAddCommandClick);
    On(ui->btnRemoveCommand, &TfrmMain::btnRemoveCommandClick);
    On(ui->btnSendCommand, &TfrmMain::btnSendCommandClick);
    // A click, or moving the selection with the keyboard, selects a command.
    connect(ui->lstCommandList, &QListWidget::itemClicked, this, HandlerEdge(this, [this] { lstCommandListClick(); }));
    connect(ui->lstCommandList, &QListWidget::currentRowChanged, this, HandlerEdge(this, [this] {
        if (ui->lstCommandList->hasFocus())
            lstCommandListClick();
    }));
    connect(ui->mnuSaveAs, &QAction::triggered, this, HandlerEdge(this, [this] { mnuSaveAsClick(); }));
    connect(ui->mnuOpen, &QAction::triggered, this, HandlerEdge(this, [this] { mnuOpenClick(); }));
}
