// Every page action through each adapter model puts the same line changes on
// the wire, in the same order, as through the parallel port on the plain
// bench, and shows the same: the window cannot tell them apart but for time.
#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"
#include "ui_SpiPage.h"

#include "adapters/RestingLines.h"
#include "decoder/page/DecoderPage.h"
#include "lcd/page/LcdPage.h"
#include "port/Session.h"
#include "spi/page/SpiPage.h"
#include "support/AdapterRig.h"
#include "support/LineChanges.h"
#include "support/Mp3Reference.h"
#include "widgets/RadioGroup.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TDevice = TSimulatedBench::TDevice;

// The window on a session, its device plugged and watched.
struct TWindowRun {
    TWindowRun(TSimulatedBench& Sim, TSession& Session, TDevice Device, bool OnBench)
        : Sim(Sim)
    {
        Sim.Decoder.AttachSink(&Sound);
        Sim.Pin(Device);
        Sim.Bench.SetRecording(true);
        Window = std::make_unique<TfrmMain>(Session, OnBench ? &Sim : nullptr);
    }
    ~TWindowRun()
    {
        Window.reset();
        Sim.Decoder.DetachSink(&Sound);
    }
    QStringList InputData() const
    {
        QStringList Lines;
        for (int Row = 0; Row < Window->SpiPage->ui->lstDataOut->count(); ++Row)
            Lines << Window->SpiPage->ui->lstDataOut->item(Row)->text();
        return Lines;
    }

    TSimulatedBench& Sim;
    TPcmRecorder Sound;
    TModalWatcher Boxes;
    std::unique_ptr<TfrmMain> Window;
};

struct TPageCase {
    const char* Name;
    TDevice Device;
    std::function<void(TfrmMain&)> Act;
};

void InitPort(TfrmMain& Main)
{
    auto& Ui = *Main.SpiPage->ui;
    SetItemIndex(Ui.radChipEnable, 1);
    SetItemIndex(Ui.radReset, 1);
    Ui.btnInitSPI->click();
}

const TPageCase PageCases[] = {
    {"SpiConsole", TDevice::SpiFlash,
        [](TfrmMain& Main) {
            InitPort(Main);
            auto& Ui = *Main.SpiPage->ui;
            Ui.edtData1->setText("06");
            Ui.btnSendByte->click();
            Ui.lstData->addItems({"9F", "R3", "05", "R1"});
            Ui.btnSendDataList->click();
        }},
    {"LcdPage", TDevice::Lcd,
        [](TfrmMain& Main) {
            Main.ui->PageControl1->setCurrentWidget(Main.LcdPage);
            auto& Ui = *Main.LcdPage->ui;
            Ui.Button1->click(); // Init LCD Display
            Ui.Button9->click(); // Transfer to LCD
            Ui.scrVoltage->setValue(60);
            SetItemIndex(Ui.radMode, 3);
            Ui.Edit1->setText("Korvane");
            Ui.Button7->click(); // Send Text to LCD
        }},
    {"DecoderPage", TDevice::Decoder,
        [](TfrmMain& Main) {
            Main.ui->PageControl1->setCurrentWidget(Main.DecoderPage);
            auto& Ui = *Main.DecoderPage->ui;
            Ui.btnInitVS1010->click();
            Ui.scrVolRight->setValue(30);
            TFileDialogAnswer Answer(KORVANE_FIXTURES "/tone-8000-mono-8k.mp3");
            Ui.btnSendMP3->click();
        }},
};

struct TAdapterPage {
    TAdapterKind Kind;
    const TPageCase* Case;
};

class AdapterPages : public ::testing::TestWithParam<TAdapterPage> { };

TEST_P(AdapterPages, PutTheSameLinesOnTheWireAndShowTheSame)
{
    const TPageCase& Case = *GetParam().Case;
    TSimulatedBench Plain;
    TSession PlainSession(Plain.Bench, Plain.Bench.Clock());
    // An adapter opens with its lines at rest; the plain port starts there
    // too.
    Plain.Bench.SetRecording(true);
    PortOut(Plain.Bench, DataPort, RestingLines);
    TWindowRun OnBench(Plain, PlainSession, Case.Device, true);
    Case.Act(*OnBench.Window);

    TAdapterRig Rig(GetParam().Kind);
    TSession Session(*Rig.Backend, Rig.Clock());
    std::unique_ptr<TWindowRun> OnAdapter = std::make_unique<TWindowRun>(Rig.Sim, Session, Case.Device, false);
    EXPECT_TRUE(OnAdapter->Boxes.Seen.empty()) << "the adapter's port opened";
    EXPECT_EQ(OnAdapter->Window->labPort->text().toStdString(), "Port: " + Rig.Backend->Describe());
    Case.Act(*OnAdapter->Window);
    const QStringList Shown = OnAdapter->InputData();
    const std::vector<int16_t> Played = OnAdapter->Sound.Samples;
    OnAdapter.reset(); // closing the window gives the port back: the last held writes go out

    EXPECT_EQ(OutputStates(Rig.Sim.Bench.Trace()), OutputStates(Plain.Bench.Trace()));
    EXPECT_EQ(Shown, OnBench.InputData());
    EXPECT_EQ(Rig.Sim.Lcd.Ram(), Plain.Lcd.Ram());
    EXPECT_EQ(Played, OnBench.Sound.Samples);
}

std::vector<TAdapterPage> AllPages()
{
    std::vector<TAdapterPage> Cases;
    for (const TAdapterKind Kind : {TAdapterKind::Ftdi, TAdapterKind::Ch341a, TAdapterKind::Gpio})
        for (const TPageCase& Case : PageCases)
            Cases.push_back({Kind, &Case});
    return Cases;
}

INSTANTIATE_TEST_SUITE_P(
    Window, AdapterPages, ::testing::ValuesIn(AllPages()), [](const ::testing::TestParamInfo<TAdapterPage>& Info) {
        return std::string(AdapterName(Info.param.Kind)) + "_" + Info.param.Case->Name;
    });

// An adapter that cannot be had: the start-up box keeps its text and says why.
TEST(AdapterStartUp, TheBoxSaysWhyTheAdapterCouldNotBeOpened)
{
    TAdapterRig Rig(TAdapterKind::Ch341a, {TAdapterFault::TKind::Busy, 0});
    TSession Session(*Rig.Backend, Rig.Clock());
    TModalWatcher Boxes;
    TfrmMain Window(Session);
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_EQ(Boxes.Seen[0].Text, "Error, Port initialisation failed !");
    EXPECT_EQ(Boxes.Seen[0].Detail, "CH341A (USB 1:9, model) is busy: another program holds it");
}

} // namespace
