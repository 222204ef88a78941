#include "sim/OledController.h"
#include "sim/TftController.h"
#include "support/DisplayOnBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A bench with no access time has every edge at one moment: the displays
// say their clock limit was passed without a rate, not "inf MHz".
TEST(ZeroAccessTime, IsSaidWithoutARate)
{
    TOledController Oled(TDisplayController::Ssd1306, {128, 64, 0, 0});
    TTftController Tft(TDisplayController::Ili9341, {240, 320, 0, 0});
    for (TDisplayModel* Model : {static_cast<TDisplayModel*>(&Oled), static_cast<TDisplayModel*>(&Tft)}) {
        TDisplayOnBench Rig(*Model);
        Rig.Bench.SetAccessTimeNs(0);
        Rig.Commands({0xAF});
        const std::string Said = Rig.Said();
        EXPECT_NE(
            Said.find(std::string("SCL edges with no bench time between them (an access time of 0), faster than the ")
                + Model->Title() + "'s 10 MHz"),
            std::string::npos)
            << Said;
        EXPECT_EQ(Said.find("inf"), std::string::npos) << Said;
    }
}

} // namespace
