#include "PageActions.h"

#include "FileDialogAnswer.h"
#include "Main.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"
#include "ui_SpiPage.h"

#include "decoder/page/DecoderPage.h"
#include "lcd/page/LcdPage.h"
#include "spi/page/SpiPage.h"
#include "widgets/RadioGroup.h"

const std::vector<TPageAction>& PageActions()
{
    static const std::vector<TPageAction> Actions = {
        {"Init Port",
            [](TfrmMain& W) {
                SetItemIndex(W.SpiPage->ui->radChipEnable, 1);
                W.SpiPage->ui->btnInitSPI->click();
            }},
        {"Toggle Clock", [](TfrmMain& W) { W.SpiPage->ui->btnToggleClock->click(); }},
        {"Toggle Data", [](TfrmMain& W) { W.SpiPage->ui->btnToggleData->click(); }},
        {"Send Byte",
            [](TfrmMain& W) {
                W.SpiPage->ui->edtData1->setText("9F");
                W.SpiPage->ui->btnSendByte->click();
            }},
        {"Send Data List",
            [](TfrmMain& W) {
                for (const char* Item : {"9F", "R3", "V1"})
                    W.SpiPage->ui->lstData->addItem(Item);
                W.SpiPage->ui->edtData1->setText("3C");
                W.SpiPage->ui->btnSendDataList->click();
            }},
        {"Send Command",
            [](TfrmMain& W) {
                W.SpiPage->ui->edtCommandName->setText("Id");
                W.SpiPage->ui->btnAddCommand->click();
                W.SpiPage->ui->lstCommandList->setCurrentRow(0);
                W.SpiPage->ui->btnSendCommand->click();
            }},
        {"Init LCD Display",
            [](TfrmMain& W) {
                W.ui->PageControl1->setCurrentWidget(W.LcdPage);
                W.LcdPage->ui->Button1->click();
            }},
        {"Clear Display", [](TfrmMain& W) { W.LcdPage->ui->btnClearDisplay->click(); }},
        {"Contrast, Vop, mode",
            [](TfrmMain& W) {
                W.LcdPage->ui->scrContrast->setValue(3);
                W.LcdPage->ui->scrVoltage->setValue(60);
                SetItemIndex(W.LcdPage->ui->radMode, 3);
            }},
        {"Buttons",
            [](TfrmMain& W) {
                for (QPushButton* Button : {W.LcdPage->ui->Button2, W.LcdPage->ui->Button13, W.LcdPage->ui->Button14})
                    Button->click();
            }},
        {"Transfer to LCD",
            [](TfrmMain& W) {
                TFileDialogAnswer Answer(QStringLiteral(KORVANE_FIXTURES "/converter-pattern.bmp"));
                W.LcdPage->ui->Button3->click();
                W.LcdPage->ui->Button9->click();
            }},
        {"Show font, send text",
            [](TfrmMain& W) {
                W.LcdPage->ui->Button7->click();
                W.LcdPage->ui->Button12->click();
            }},
        {"Init VS1001",
            [](TfrmMain& W) {
                W.ui->PageControl1->setCurrentWidget(W.DecoderPage);
                W.DecoderPage->ui->btnInitVS1010->click();
            }},
        {"Sine test, volume",
            [](TfrmMain& W) {
                W.DecoderPage->ui->btnSineOn->click();
                W.DecoderPage->ui->btnSineOff->click();
                W.DecoderPage->ui->ScrVolLeft->setValue(40);
            }},
        {"Play",
            [](TfrmMain& W) {
                W.DecoderPage->ui->chkReadTime->setChecked(true);
                TFileDialogAnswer Answer(QStringLiteral(KORVANE_FIXTURES "/tone-8000-mono-8k.mp3"));
                W.DecoderPage->ui->btnSendMP3->click();
            }},
    };
    return Actions;
}
