// The program's own flows give a real chip nothing to reject or lose: the
// bench log stays empty.
#include "BenchWindow.h"
#include "FileDialogAnswer.h"
#include "Main.h"
#include "PageActions.h"
#include "WindowOnBench.h"

#include "cli/Cli.h"
#include "widgets/RadioGroup.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class BenchLogQuiet : public TWindowOnBench {
protected:
    std::vector<std::string> Said() const
    {
        std::vector<std::string> Texts;
        for (const TBenchLogEntry& Entry : Sim.Log.Entries())
            Texts.push_back(BenchLogLine(Entry));
        return Texts;
    }
};

TEST_F(BenchLogQuiet, EveryPageActionLeavesTheLogEmpty)
{
    for (const TPageAction& Action : PageActions()) {
        SCOPED_TRACE(Action.Name);
        Action.Run(*Window);
        EXPECT_EQ(Said(), std::vector<std::string>{});
    }
}

// The bench window's crystal and the page's agree: the chip plays at its
// rate. The page's other crystal on the same board is said.
TEST_F(BenchLogQuiet, InitForEitherCrystalOnTheMatchingBenchCrystalLeavesTheLogEmpty)
{
    TfrmBench Bench(Sim, Session);
    ui->PageControl1->setCurrentWidget(Window->DecoderPage);
    for (int Crystal : {0, 1}) {
        Bench.cmbCrystal->setCurrentIndex(Crystal);
        SetItemIndex(DecoderUi->radCrystal, Crystal);
        DecoderUi->btnInitVS1010->click();
        DecoderUi->btnSineOn->click();
        EXPECT_DOUBLE_EQ(Sim.Decoder.SineFrequency(), 1000.0) << Crystal;
        DecoderUi->btnSineOff->click();
    }
    EXPECT_EQ(Said(), std::vector<std::string>{});
    Bench.cmbCrystal->setCurrentIndex(0);
    DecoderUi->btnInitVS1010->click();
    ASSERT_EQ(Sim.Log.Entries().size(), 1u);
    EXPECT_EQ(Sim.Log.Entries()[0].Text, "CLOCKF 0x3000 with a 12.288 MHz crystal");
}

// After a power cycle with RES left high the LCD takes nothing until reset:
// "Init LCD Display" gives it its reset pulse.
TEST_F(BenchLogQuiet, InitLcdAfterAPowerCycleResetsTheLcd)
{
    TfrmBench Bench(Sim, Session);
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->Button1->click();
    Bench.btnPowerCycle->click();
    ASSERT_FALSE(Sim.Lcd.ResetSincePowerOn());
    LcdUi->Button1->click();
    EXPECT_TRUE(Sim.Lcd.ResetSincePowerOn());
    EXPECT_EQ(Sim.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_EQ(Said(), std::vector<std::string>{});
}

// The player on a port ten times faster than ISA: DREQ holds it back, nothing
// is lost. Run without a window, whose message pump would poll DREQ ten
// times as often for nothing.
TEST_F(BenchLogQuiet, PlayingOnAFastPortLeavesTheLogEmpty)
{
    std::ostringstream Out, Err;
    ASSERT_EQ(RunCliOnBench(Sim, {"--access-time", "100", "--bench-log", "decoder", "init"}, Out, Err), ExitDone);
    ASSERT_EQ(
        RunCliOnBench(Sim,
            {"--access-time", "100", "--bench-log", "decoder", "play", KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3"},
            Out, Err),
        ExitDone);
    EXPECT_EQ(Err.str(), "");
    EXPECT_EQ(Said(), std::vector<std::string>{});
}

TEST_F(BenchLogQuiet, TheFlashIdAndAPageProgramWithWriteEnableLeaveTheLogEmpty)
{
    SetItemIndex(SpiUi->radChipEnable, 1);
    SpiUi->btnInitSPI->click();
    for (const std::vector<const char*>& Items :
        {std::vector<const char*>{"9F", "R3"}, {"06"}, {"02", "00", "01", "00", "AA", "BB"}}) {
        SpiUi->lstData->clear();
        for (const char* Item : Items)
            SpiUi->lstData->addItem(Item);
        SpiUi->btnSendDataList->click();
    }
    EXPECT_EQ(Sim.Flash.Memory()[0x100], 0xAA) << "the page program went in";
    EXPECT_EQ(Said(), std::vector<std::string>{});
}

} // namespace
