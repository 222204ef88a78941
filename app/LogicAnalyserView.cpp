#include "LogicAnalyserView.h"

#include "WaveView.h"

#include "sim/Bench.h"
#include "sim/Lines.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>

namespace {
// A burst ends where the outputs rest this long (or twenty accesses, on a
// slow port) with chip enable at the level it rests at now; inside a frame,
// where it is the other way, only a far longer pause ends it (the host's own
// hiccups fall inside frames). Looking back is bounded so a long transfer
// costs little.
constexpr uint64_t QuietNs = 100'000;
constexpr unsigned QuietAccesses = 20;
constexpr uint64_t QuietInAFrameNs = 20'000'000;
constexpr size_t MostChangesLookedBack = 200'000;

// When the outputs began to move in the newest burst: the start of the frame
// or the run of stream bytes just sent.
uint64_t LastBurstStartNs(const TTrace& Trace, uint64_t Quiet)
{
    const size_t Newest = Trace.Size() - 1;
    const size_t Floor = Newest > MostChangesLookedBack ? Newest - MostChangesLookedBack : 0;
    const bool ChipEnableAtRest = Line::Level(Trace.At(Newest).Lines, Line::CE);
    std::optional<uint64_t> Start;
    for (size_t I = Newest + 1; I-- > Floor;) {
        const TTraceEvent& Change = Trace.At(I);
        if (((Change.Lines ^ Trace.LinesBefore(I)) & Line::OutputMask) == 0)
            continue;
        const bool InAFrame = Line::Level(Change.Lines, Line::CE) != ChipEnableAtRest;
        if (Start && *Start - Change.TimeNs > (InAFrame ? QuietInAFrameNs : Quiet))
            break;
        Start = Change.TimeNs;
    }
    return Start.value_or(Trace.At(Newest).TimeNs);
}
} // namespace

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

void TLogicAnalyserView::ShowReplayed(uint64_t StartNs)
{
    const TTrace& Trace = Bench.Trace();
    HeldWhileNewestIs = Trace.Size() ? Trace.At(Trace.Size() - 1).TimeNs : UINT64_MAX;
    Waves->EndNs = StartNs + Waves->SpanNs();
    Refresh();
}

// Zoomed out until the newest burst fits, with a margin each side; never
// zoomed in, which is the user's to choose.
void TLogicAnalyserView::FitLastBurst(uint64_t NewestChangeNs)
{
    if (NewestChangeNs == FittedNs)
        return;
    FittedNs = NewestChangeNs;
    const uint64_t Quiet = std::max<uint64_t>(QuietNs, QuietAccesses * Bench.AccessTimeNs());
    const uint64_t Burst = NewestChangeNs - LastBurstStartNs(Bench.Trace(), Quiet);
    while (Waves->SpanNs() < Burst + Burst / 5 && Waves->NsPerPixel < 1e9)
        Waves->Zoom(2.0, Waves->width());
}

void TLogicAnalyserView::Refresh()
{
    // Following shows the newest change near the right edge, so the last
    // transfer stays in view while the bus is idle.
    const TTrace& Trace = Bench.Trace();
    const uint64_t NewestChangeNs = Trace.Size() ? Trace.At(Trace.Size() - 1).TimeNs : UINT64_MAX;
    if (NewestChangeNs != HeldWhileNewestIs)
        HeldWhileNewestIs = UINT64_MAX;
    const bool Following = chkFollow->isChecked() && HeldWhileNewestIs == UINT64_MAX;
    if (Following && NewestChangeNs != UINT64_MAX)
        FitLastBurst(NewestChangeNs);
    const uint64_t Newest = Trace.Size() ? NewestChangeNs + Waves->SpanNs() / 20 : Bench.NowNs();
    const uint64_t Oldest = Bench.Trace().BaseTimeNs();
    if (Following)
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
