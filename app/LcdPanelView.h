#pragma once

#include <QTimer>
#include <QWidget>

class TPcd8544;

// The bench's LCD as a user would see the module: enlarged, its display mode
// and power-down shown, the contrast following Vop. Repaints on a timer when
// the model says it changed; the bus never waits for it.
class TLcdPanelView final : public QWidget {
public:
    static constexpr int Scale = 3;

    explicit TLcdPanelView(TPcd8544& Lcd, QWidget* Parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TPcd8544& Lcd;
    QTimer Refresh;
};
