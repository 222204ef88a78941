// One --bench-state through calls for different devices, as a user chains
// them: each device's part comes back to the next call that uses it, whatever
// the calls between used.
#include "CliScratch.h"

#include "sim/BenchState.h"

#include <functional>

namespace {

using CliBenchState = TCliScratch;
using TDevice = TSimulatedBench::TDevice;

// The bench the next call meets: Plug sets it up as that call would.
void Meet(const std::string& State, TSimulatedBench& Sim, std::string* Note = nullptr)
{
    const std::string Bytes = FileText(State);
    ASSERT_TRUE(LoadBenchState(Sim, std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Note));
}

std::vector<uint8_t> IliRam(const std::string& State)
{
    TSimulatedBench Sim;
    Sim.ChooseDisplay(TDisplayController::Ili9341, DefaultPanel(TDisplayController::Ili9341));
    Meet(State, Sim);
    return Sim.Display().RamBytes();
}

// A picture on a kept ILI9341, then an LCD, a decoder, the bare lines and
// another display on the same state: the ILI9341's RAM stays the picture's.
TEST_F(CliBenchState, AKeptDisplayOutlivesCallsForOtherDevices)
{
    ASSERT_EQ(Run({"--bench-state", "{dir}/bench", "display", "--controller", "ili9341", "init"}).ExitCode, 0);
    const auto Drawn = Run({"--bench-state", "{dir}/bench", "display", "--controller", "ili9341", "image",
        "{fixtures}/converter-pattern.bmp"});
    ASSERT_EQ(Drawn.ExitCode, 0) << Drawn.Err;
    const std::vector<uint8_t> Picture = IliRam(At("bench"));
    TSimulatedBench PowerOn;
    PowerOn.ChooseDisplay(TDisplayController::Ili9341, DefaultPanel(TDisplayController::Ili9341));
    ASSERT_NE(Picture, PowerOn.Display().RamBytes());

    const std::vector<std::vector<std::string>> Calls = {
        {"lcd", "init"},
        {"decoder", "volume", "10", "20"},
        {"spi", "lines", "0", "0", "1", "1", "0"},
        {"display", "--controller", "ssd1306", "clear"},
    };
    for (const auto& Call : Calls) {
        SCOPED_TRACE(Call[0]);
        std::vector<std::string> Line = {"--bench-state", "{dir}/bench"};
        Line.insert(Line.end(), Call.begin(), Call.end());
        const auto Result = Run(Line);
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(IliRam(At("bench")), Picture) << "the ILI9341's RAM was thrown away";
    }
    // And what each call did is kept beside it.
    TSimulatedBench Next;
    Meet(At("bench"), Next);
    EXPECT_EQ(Next.Decoder.Register(Vs1001::Volume), 10 << 8 | 20);
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal) << "the LCD as lcd init left it";
}

} // namespace
