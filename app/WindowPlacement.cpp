/*
 * Places two windows on a screen without overlap. The arithmetic works on whole frames and touches
 * no widget. A second function feeds it the real frames and applies the result, taking the
 * decoration off again before the bench is resized.
 */
#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int Gap = 8;
} // namespace

TWindowPlaces PlaceWindows(const QRect& Available, QSize MainFrame, QSize BenchWanted, QSize BenchSmallest)
{
    TWindowPlaces Places;
    const QSize Main = MainFrame.boundedTo(Available.size());
    const int WidthLeft = Available.width() - Main.width() - Gap;
    const int HeightLeft = Available.height() - Main.height() - Gap;
    // Also taken when neither place has room for the smallest bench.
    if (WidthLeft >= BenchSmallest.width() || HeightLeft < BenchSmallest.height()) {
        // std::clamp needs its upper bound at or above 1, and WidthLeft can be negative.
        const QSize Bench(std::clamp(BenchWanted.width(), 1, std::max(1, WidthLeft)),
            std::min(BenchWanted.height(), Available.height()));
        // Width 1920, main 800 and bench 600 leave 1112, so Left is 256 and 256 stays free at the
        // right.
        const int Left = Available.left() + std::max(0, (WidthLeft - Bench.width()) / 2);
        const int Top = Available.top() + std::max(0, (Available.height() - std::max(Main.height(), Bench.height())) / 2);
        Places.Main = QRect(QPoint(Left, Top), Main);
        // QRect::right() is the last column inside, hence the 1.
        Places.Bench = QRect(QPoint(Places.Main.right() + 1 + Gap, Top), Bench);
    } else {
        const QSize Bench(std::min(BenchWanted.width(), Available.width()), std::min(BenchWanted.height(), HeightLeft));
        Places.Main = QRect(Available.topLeft(), Main);
        Places.Bench = QRect(QPoint(Available.left(), Places.Main.bottom() + 1 + Gap), Bench);
    }
    return Places;
}

// Decorations are known once a window is shown: the frame is what is placed,
// the client what is resized.
void PlaceMainAndBench(QWidget& Main, QWidget& Bench)
{
    const QRect Available = Main.screen()->availableGeometry();
    const QSize BenchDecoration = Bench.frameGeometry().size() - Bench.size();
    const TWindowPlaces Places = PlaceWindows(Available, Main.frameGeometry().size(), Bench.frameGeometry().size(),
        Bench.minimumSizeHint() + BenchDecoration);
    Main.move(Places.Main.topLeft());
    Bench.resize(Places.Bench.size() - BenchDecoration);
    Bench.move(Places.Bench.topLeft());
}
