#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class TDisplayModel;
class TSimulatedBench;

// The bench's OLED or TFT as the module shows it: its glass in colour, as
// large as fits (up to three times, never less than whole), repainted on a
// timer when the model says it changed. The bench may swap the module for
// another at any time.
class TDisplayPanelView final : public QWidget {
public:
    explicit TDisplayPanelView(TSimulatedBench& Sim, QWidget* Parent = nullptr);
    // Follows the model at once, as the timer does: the bench window sizes
    // its place by the module plugged.
    void Refresh();
    QSize sizeHint() const override;
    // The whole glass at one screen pixel a pixel: a smaller place scrolls.
    QSize minimumSizeHint() const override;

    static QImage Glass(const TDisplayModel& Display, int Scale);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int Scale() const;

    TSimulatedBench& Sim;
    const TDisplayModel* Shown = nullptr;
    QTimer Timer;
};
