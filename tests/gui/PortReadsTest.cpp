// Every page action changes the same lines in the same order whether the
// session reads the data register back or takes it from the last write.
#include "FileDialogAnswer.h"
#include "Main.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"
#include "ui_SpiPage.h"

#include "decoder/page/DecoderPage.h"
#include "lcd/page/LcdPage.h"
#include "port/Session.h"
#include "sim/Lines.h"
#include "sim/SimulatedBench.h"
#include "spi/page/SpiPage.h"
#include "widgets/RadioGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every change of the five lines the program drives, without its time: the
// two ways read different numbers of times, so bench times differ (and with
// them when the decoder's DREQ moves); the program's own levels must not.
class TLineLog final : public TTraceSink {
public:
    void Start(uint64_t, uint8_t Lines) override { Levels.push_back(Lines & Line::OutputMask); }
    void Change(uint64_t, uint8_t Lines) override
    {
        if ((Lines & Line::OutputMask) != Levels.back())
            Levels.push_back(Lines & Line::OutputMask);
    }
    std::vector<uint8_t> Levels;
};

struct TAction {
    const char* Name;
    std::function<void(TfrmMain&)> Run;
};

const std::vector<TAction>& PageActions()
{
    static const std::vector<TAction> Actions = {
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

// Each action's line log, on a window of its own over a bench of its own.
std::vector<std::vector<uint8_t>> ActionLogs(TSession::TPortReads Reads)
{
    TSimulatedBench Sim;
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Session.SetPortReads(Reads);
    TfrmMain Window(Session, &Sim);
    std::vector<std::vector<uint8_t>> Logs;
    for (const TAction& Action : PageActions()) {
        TLineLog Log;
        Sim.Bench.AttachTraceSink(&Log);
        Action.Run(Window);
        Sim.Bench.AttachTraceSink(nullptr);
        Logs.push_back(Log.Levels);
    }
    return Logs;
}

TEST(PortReads, EveryPageActionChangesTheSameLinesCachedOrReadBack)
{
    const auto ReadBack = ActionLogs(TSession::TPortReads::ReadBack);
    const auto Cached = ActionLogs(TSession::TPortReads::Cached);
    ASSERT_EQ(ReadBack.size(), PageActions().size());
    for (size_t I = 0; I < ReadBack.size(); ++I) {
        SCOPED_TRACE(PageActions()[I].Name);
        EXPECT_GT(ReadBack[I].size(), 1u) << "the action changed lines";
        EXPECT_EQ(Cached[I], ReadBack[I]);
    }
}

} // namespace
