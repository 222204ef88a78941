// "VS1001K" page: how its controls reach their handlers.
#include "ConnectHandler.h"
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

void TfrmMain::ConnectDecoderPage()
{
    MakeRadioGroup(ui->radCrystal);
    Connect(ui->btnInitVS1010, &QPushButton::clicked, &TfrmMain::btnInitVS1010Click);
    Connect(ui->btnSineOn, &QPushButton::clicked, &TfrmMain::btnSineOnClick);
    Connect(ui->btnSineOff, &QPushButton::clicked, &TfrmMain::btnSineOffClick);
    Connect(ui->ScrVolLeft, &QScrollBar::valueChanged, &TfrmMain::ScrVolLeftChange);
    Connect(ui->scrVolRight, &QScrollBar::valueChanged, &TfrmMain::scrVolRightChange);
}
