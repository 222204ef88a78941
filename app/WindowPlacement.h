#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the main window and the bench window go on a screen's available area,
// as frame rectangles: side by side and centred when both fit at full size;
// else the main window at the left and the bench beside it in the width left,
// or, when that is narrower than the bench can be, below it in the height
// left. The two never overlap and never leave the area.
struct TWindowPlaces {
    QRect Main;
    QRect Bench;
};
TWindowPlaces PlaceWindows(const QRect& Available, QSize MainFrame, QSize BenchWanted, QSize BenchSmallest);

// Places the two shown windows on the main window's screen.
void PlaceMainAndBench(QWidget& Main, QWidget& Bench);
