// An LCD that takes nothing says why in the bench log: held in reset, or
// never reset since it was plugged. Neither case has had "Init Port", so each
// frame is clocked with chip enable high: the chip would take nothing even
// when selected, and that is what is said, once per frame.
#include "WindowOnBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct TIgnoredCase {
    const char* Name;
    std::function<void(Ui::TSpiPage&)> OnSpiPage; // before the Nokia page shows
    std::vector<std::string> Said;
};

class LcdTakesNothing : public TWindowOnBench, public ::testing::WithParamInterface<TIgnoredCase> { };

TEST_P(LcdTakesNothing, TransferToLcdIsSaidIgnoredAndTheGlassKeepsWhatItShowed)
{
    GetParam().OnSpiPage(*SpiUi);
    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    const auto RamBefore = Sim.Lcd.Ram();
    Sim.Log.Clear();
    LcdUi->Button9->click(); // Transfer to LCD
    std::vector<std::string> Said;
    for (const TBenchLogEntry& Entry : Sim.Log.Entries())
        Said.push_back(Entry.Device + ": " + Entry.Text);
    EXPECT_EQ(Said, GetParam().Said);
    EXPECT_EQ(Sim.Lcd.Ram(), RamBefore);
}

const TIgnoredCase IgnoredCases[] = {
    {"RightAfterStartWithResetLow", [](Ui::TSpiPage&) {},
        {"LCD: command ignored, held in reset", "LCD: data ignored, held in reset"}},
    {"ResetRaisedWhileTheFlashWasPlugged", [](Ui::TSpiPage& Spi) { Spi.btnToggleReset->click(); },
        {"LCD: command ignored, no reset since power-on", "LCD: data ignored, no reset since power-on"}},
};
INSTANTIATE_TEST_SUITE_P(Lcd, LcdTakesNothing, ::testing::ValuesIn(IgnoredCases),
    [](const ::testing::TestParamInfo<TIgnoredCase>& Info) { return std::string(Info.param.Name); });

} // namespace
