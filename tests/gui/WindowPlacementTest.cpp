#include "BenchWindow.h"
#include "Main.h"
#include "WindowPlacement.h"

#include "port/Session.h"
#include "sim/SimulatedBench.h"

#include <gtest/gtest.h>

namespace {

// The real windows' sizes on the screens people have: the two never overlap,
// stay inside the available area, and the bench window is never squeezed
// below what it can show.
TEST(WindowPlacement, TheWindowsNeverOverlapAndStayOnTheScreen)
{
    TSimulatedBench Sim;
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    TfrmMain Main(Session, &Sim);
    TfrmBench Bench(Sim, Session);
    const QSize Title(0, 30); // what a window manager adds on top
    const QSize MainFrame = Main.size() + Title;
    const QSize BenchSmallest = Bench.minimumSizeHint() + Title;

    const struct {
        const char* Name;
        QRect Available;
        bool SideBySide;
    } Screens[] = {
        {"1366 x 768", {0, 0, 1366, 768}, true},
        {"1366 x 768 with a panel", {0, 32, 1366, 736}, true},
        {"1920 x 1080", {0, 0, 1920, 1080}, true},
        {"second screen 1920 x 1080", {1366, 0, 1920, 1080}, true},
        {"1024 x 768", {0, 0, 1024, 768}, true},
        {"portrait 768 x 1366", {0, 0, 768, 1366}, false},
    };
    for (const auto& Screen : Screens) {
        SCOPED_TRACE(Screen.Name);
        const TWindowPlaces Places = PlaceWindows(Screen.Available, MainFrame, Bench.size() + Title, BenchSmallest);
        EXPECT_FALSE(Places.Main.intersects(Places.Bench));
        EXPECT_TRUE(Screen.Available.contains(Places.Main));
        EXPECT_TRUE(Screen.Available.contains(Places.Bench));
        EXPECT_EQ(Places.Main.size(), MainFrame) << "the main window keeps its fixed size";
        EXPECT_GE(Places.Bench.width(), BenchSmallest.width());
        EXPECT_GE(Places.Bench.height(), BenchSmallest.height());
        EXPECT_EQ(Places.Bench.left() > Places.Main.right(), Screen.SideBySide);
        EXPECT_EQ(Places.Bench.top() > Places.Main.bottom(), !Screen.SideBySide);
    }
}

TEST(WindowPlacement, BothAtFullSizeAreCentredAsAPair)
{
    const TWindowPlaces Places = PlaceWindows({0, 0, 1920, 1080}, {585, 465}, {1000, 710}, {500, 300});
    EXPECT_EQ(Places.Bench.size(), QSize(1000, 710));
    EXPECT_NEAR(Places.Main.left(), 1920 - Places.Bench.right() - 1, 1) << "as much room left as right";
    EXPECT_EQ(Places.Main.top(), Places.Bench.top());
}

} // namespace
