// "SPI" page: how its controls reach their handlers.
#include "ConnectHandler.h"
#include "HandlerEdge.h"
#include "KeyPressFilter.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include <QFont>

// Must run after the controls exist, and once only: a second call would connect the list signals
// again and run their handler twice.
void TfrmMain::ConnectSpiPage()
{
    for (QGroupBox* Group : {ui->radClock, ui->radData, ui->radChipEnable, ui->radReset, ui->radBSynch,
             ui->radOrientation, ui->radDataLength})
        MakeRadioGroup(Group);
    for (QLineEdit* Field : {ui->edtData1, ui->edtData2, ui->edtData3, ui->edtData4}) {
        MakeUpperCase(Field);
        // Key is passed by reference, so edtDataKeyPress can change the character. The pointer is
        // not kept here, so the filter's lifetime has to be bound to Field.
        new TKeyPressFilter(Field, [this](QObject* Sender, QChar& Key) { edtDataKeyPress(Sender, Key); });
    }
    QFont Listing;
    // The families are tried in order, and the typewriter hint guides the choice when neither is
    // installed. Equal character widths keep the hex words of successive read lines in columns.
    Listing.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    Listing.setStyleHint(QFont::TypeWriter);
    Listing.setPixelSize(11);
    ui->lstDataOut->setFont(Listing);

    Connect(ui->btnInitSPI, &QPushButton::clicked, &TfrmMain::btnInitSPIClick);
    Connect(ui->btnToggleClock, &QPushButton::clicked, &TfrmMain::btnToggleClockClick);
    Connect(ui->btnToggleData, &QPushButton::clicked, &TfrmMain::btnToggleDataClick);
    Connect(ui->btnToggleCE, &QPushButton::clicked, &TfrmMain::btnToggleCEClick);
    Connect(ui->btnToggleReset, &QPushButton::clicked, &TfrmMain::btnToggleResetClick);
    Connect(ui->btnToggleBSynch, &QPushButton::clicked, &TfrmMain::btnToggleBSynchClick);
    Connect(ui->btnSendByte, &QPushButton::clicked, &TfrmMain::btnSendByteClick);
    Connect(ui->btnClear, &QPushButton::clicked, &TfrmMain::btnClearClick);
    Connect(ui->btnAddDataByte, &QPushButton::clicked, &TfrmMain::btnAddDataByteClick);
    Connect(ui->Button5, &QPushButton::clicked, &TfrmMain::Button5Click);
    Connect(ui->Button4, &QPushButton::clicked, &TfrmMain::Button4Click);
    Connect(ui->Button6, &QPushButton::clicked, &TfrmMain::Button6Click);
    Connect(ui->btnSendDataList, &QPushButton::clicked, &TfrmMain::btnSendDataListClick);
    Connect(ui->btnAddCommand, &QPushButton::clicked, &TfrmMain::btnAddCommandClick);
    Connect(ui->btnRemoveCommand, &QPushButton::clicked, &TfrmMain::btnRemoveCommandClick);
    Connect(ui->btnSendCommand, &QPushButton::clicked, &TfrmMain::btnSendCommandClick);
    // A click, or moving the selection with the keyboard, selects a command.
    connect(ui->lstCommandList, &QListWidget::itemClicked, this, HandlerEdge(this, [this] { lstCommandListClick(); }));
    // Both signals are needed: clicking the row that is already current changes no row, and the
    // arrow keys cause no click. The focus test ignores row changes made by code while the user is
    // elsewhere. A click on another row can raise both, so lstCommandListClick has to bear running
    // twice for one selection.
    connect(ui->lstCommandList, &QListWidget::currentRowChanged, this, HandlerEdge(this, [this] {
        if (ui->lstCommandList->hasFocus())
            lstCommandListClick();
    }));
    Connect(ui->mnuSaveAs, &QAction::triggered, &TfrmMain::mnuSaveAsClick);
    Connect(ui->mnuOpen, &QAction::triggered, &TfrmMain::mnuOpenClick);
}
