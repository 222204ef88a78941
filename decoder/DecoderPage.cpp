// "VS1001K" page: how its controls reach their handlers.
#include "ConnectHandler.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

// Ties the page's widgets to their handlers. Until it has run, the controls do nothing.
void TfrmMain::ConnectDecoderPage()
{
    MakeRadioGroup(ui->radCrystal);
    ui->Label12->setText(QString(10, QLatin1Char(' ')));
    ui->Label13->setText(QString(10, QLatin1Char(' ')));
    Connect(ui->btnInitVS1010, &QPushButton::clicked, &TfrmMain::btnInitVS1010Click);
    Connect(ui->btnSineOn, &QPushButton::clicked, &TfrmMain::btnSineOnClick);
    Connect(ui->btnSineOff, &QPushButton::clicked, &TfrmMain::btnSineOffClick);
    // valueChanged also fires when code moves a scroll bar, so setting a position from the program
    // sends the volume to the chip too. The clicked signals used for the buttons and the check box
    // don't fire on setChecked.
    Connect(ui->ScrVolLeft, &QScrollBar::valueChanged, &TfrmMain::ScrVolLeftChange);
    Connect(ui->scrVolRight, &QScrollBar::valueChanged, &TfrmMain::scrVolRightChange);
    Connect(ui->btnSendMP3, &QPushButton::clicked, &TfrmMain::btnSendMP3Click);
    Connect(ui->btnStop, &QPushButton::clicked, &TfrmMain::btnStopClick);
    Connect(ui->chkReadTime, &QCheckBox::clicked, &TfrmMain::chkReadTimeClick);
}
