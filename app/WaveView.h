#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

#include <cstdint>

class TTrace;

// The seven lines over bench time as a logic analyser draws them, with a
// time ruler on top and the decoded bytes under the waves. It shows the
// window of SpanNs() ending at EndNs.
class TWaveView final : public QWidget {
public:
    explicit TWaveView(const TTrace& Trace, QWidget* Parent = nullptr);

    uint64_t EndNs = 0;
    double NsPerPixel = 1000;
    // Names a command byte (D/C low) where the plugged chip's command set
    // gives each byte one; unset, bytes show their value alone.
    std::function<const char*(uint8_t)> CommandName;
    uint64_t SpanNs() const;
    // Zooms by Factor (below 1: in) keeping the time at pixel X in place.
    void Zoom(double Factor, int X);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    int TimeToX(uint64_t TimeNs, uint64_t StartNs) const;
    void PaintRuler(QPainter& Paint, uint64_t StartNs) const;
    void PaintWaves(QPainter& Paint, uint64_t StartNs) const;
    void PaintBytes(QPainter& Paint, uint64_t StartNs) const;

    const TTrace& Trace;
};
