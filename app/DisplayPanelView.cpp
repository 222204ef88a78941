#include "DisplayPanelView.h"

#include "lcd/GlassPicture.h"
#include "sim/SimulatedBench.h"

#include <QPainter>

#include <algorithm>

TDisplayPanelView::TDisplayPanelView(TSimulatedBench& Sim, QWidget* Parent)
    : QWidget(Parent)
    , Sim(Sim)
{
    setAccessibleName(QStringLiteral("Display glass"));
    connect(&Timer, &QTimer::timeout, this, [this] { Refresh(); });
    Timer.start(50);
}

void TDisplayPanelView::Refresh()
{
    const TDisplayModel& Display = Sim.Display();
    // A swapped module changed too; the new one's flag is its own.
    if (!Display.HasChanged() && &Display == Shown)
        return;
    Sim.Display().TakeChanged();
    Shown = &Display;
    updateGeometry();
    update();
}

QImage TDisplayPanelView::Glass(const TDisplayModel& Display, int Scale)
{
    const TDisplayPanel& Panel = Display.Panel();
    return GlassPicture(
        Panel.Width, Panel.Height, [&Display](int X, int Y) { return Display.PixelDrawn(X, Y); }, Scale);
}

int TDisplayPanelView::Scale() const
{
    const TDisplayPanel& Panel = Sim.Display().Panel();
    const int Fits = std::min((width() - 8) / Panel.Width, (height() - 8) / Panel.Height);
    return std::clamp(Fits, 1, 3);
}

QSize TDisplayPanelView::sizeHint() const
{
    const TDisplayPanel& Panel = Sim.Display().Panel();
    const int Scale = Panel.Height > 200 ? 1 : Panel.Height > 100 ? 2 : 3;
    return {Panel.Width * Scale + 8, Panel.Height * Scale + 8};
}

QSize TDisplayPanelView::minimumSizeHint() const
{
    const TDisplayPanel& Panel = Sim.Display().Panel();
    return {Panel.Width + 8, Panel.Height + 8};
}

void TDisplayPanelView::paintEvent(QPaintEvent*)
{
    const QImage Picture = Glass(Sim.Display(), Scale());
    QPainter Paint(this);
    Paint.drawImage((width() - Picture.width()) / 2, (height() - Picture.height()) / 2, Picture);
}
