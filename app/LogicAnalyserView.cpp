#include "LogicAnalyserView.h"

#include "WaveView.h"

#include "sim/Bench.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <tuple>

TLogicAnalyserView::TLogicAnalyserView(TBench& Bench, QWidget* Parent)
    : QWidget(Parent)
    , Bench(Bench)
{
    Waves = new TWaveView(Bench.Trace());
    btnZoomIn = new QPushButton(QStringLiteral("Zoom In"));
    btnZoomOut = new QPushButton(QStringLiteral("Zoom Out"));
    chkFollow = new QCheckBox(QStringLiteral("Follow"));
    chkFollow->setChecked(true);
    Span = new QLabel;
    Scroll = new QScrollBar(Qt::Horizontal);
    auto* Tools = new QHBoxLayout;
    Tools->addWidget(btnZoomIn);
    Tools->addWidget(btnZoomOut);
    Tools->addWidget(chkFollow);
    Tools->addStretch();
    Tools->addWidget(Span);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(Tools);
    Layout->addWidget(Waves, 1);
    Layout->addWidget(Scroll);
    connect(btnZoomIn, &QPushButton::clicked, this, [this] {
        Waves->Zoom(0.5, Waves->width());
        Refresh();
    });
    connect(btnZoomOut, &QPushButton::clicked, this, [this] {
        Waves->Zoom(2.0, Waves->width());
        Refresh();
    });
    connect(Scroll, &QScrollBar::valueChanged, this, [this](int Value) { ScrollTo(Value); });
}

uint64_t TLogicAnalyserView::ScrollUnitNs() const
{
    return std::max<uint64_t>(1, Waves->SpanNs() / 10);
}

void TLogicAnalyserView::ScrollTo(int Value)
{
    if (Updating)
        return;
    // Scrolling back leaves the live end; scrolling to the end rejoins it.
    chkFollow->setChecked(Value == Scroll->maximum());
    Waves->EndNs = Bench.Trace().BaseTimeNs() + Waves->SpanNs() + uint64_t(Value) * ScrollUnitNs();
    Waves->update();
}

void TLogicAnalyserView::ShowTime(uint64_t TimeNs)
{
    chkFollow->setChecked(false);
    Waves->EndNs = TimeNs + Waves->SpanNs() / 2;
    Refresh();
}

void TLogicAnalyserView::Refresh()
{
    // Following shows the newest change near the right edge, so the last
    // transfer stays in view while the bus is idle.
    const TTrace& Trace = Bench.Trace();
    const uint64_t Newest = Trace.Size() ? Trace.At(Trace.Size() - 1).TimeNs + Waves->SpanNs() / 20 : Bench.NowNs();
    const uint64_t Oldest = Bench.Trace().BaseTimeNs();
    if (chkFollow->isChecked())
        Waves->EndNs = Newest;
    const uint64_t Unit = ScrollUnitNs();
    const uint64_t Covered = Newest > Oldest + Waves->SpanNs() ? Newest - Oldest - Waves->SpanNs() : 0;
    Updating = true;
    Scroll->setRange(0, static_cast<int>(std::min<uint64_t>(INT_MAX, Covered / Unit)));
    Scroll->setPageStep(10);
    const uint64_t Position = Waves->EndNs > Oldest + Waves->SpanNs() ? Waves->EndNs - Oldest - Waves->SpanNs() : 0;
    Scroll->setValue(static_cast<int>(std::min<uint64_t>(INT_MAX, Position / Unit)));
    Updating = false;
    // Repaint only when the picture can differ.
    const auto Shown = std::make_tuple(Trace.Size(), Newest, Waves->EndNs, Waves->NsPerPixel, Waves->width());
    if (Shown == LastShown)
        return;
    LastShown = Shown;
    Span->setText(QStringLiteral("%1 per pixel, %2 changes held")
                      .arg(Waves->NsPerPixel >= 1000 ? QStringLiteral("%1 us").arg(Waves->NsPerPixel / 1000)
                                                     : QStringLiteral("%1 ns").arg(Waves->NsPerPixel))
                      .arg(Bench.Trace().Size()));
    Waves->update();
}
