#pragma once

#include <QWidget>

#include <cstdint>
#include <tuple>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class TBench;
class TWaveView;

// The wave view with its controls: zoom, scroll over what the trace holds,
// and following the live end of the trace.
class TLogicAnalyserView final : public QWidget {
public:
    explicit TLogicAnalyserView(TBench& Bench, QWidget* Parent = nullptr);
    // Catches up with the trace; called from the bench window's timer.
    void Refresh();
    // Stops following and centres the view on a moment of bench time.
    void ShowTime(uint64_t TimeNs);
    // Shows what was just replayed from its start; following, if on, goes on
    // with the first change after it.
    void ShowReplayed(uint64_t StartNs);

    TWaveView* Waves = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QCheckBox* chkFollow = nullptr;
    QScrollBar* Scroll = nullptr;
    QLabel* Span = nullptr;

private:
    void ScrollTo(int Value);
    uint64_t ScrollUnitNs() const;
    void FitLastBurst(uint64_t NewestChangeNs);

    TBench& Bench;
    bool Updating = false;
    // The newest change the view was last fitted to, and one it holds still for.
    uint64_t FittedNs = UINT64_MAX;
    uint64_t HeldWhileNewestIs = UINT64_MAX;
    std::tuple<size_t, uint64_t, uint64_t, double, int> LastShown;
};
