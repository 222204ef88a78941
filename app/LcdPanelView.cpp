#include "LcdPanelView.h"

#include "sim/Pcd8544.h"

#include <QPainter>

#include <algorithm>

namespace {
const QColor Glass(0x9D, 0xB0, 0x8A);
const QColor Ink(0x18, 0x22, 0x16);
// Vop where the panel starts to show pixels, and where they are fully dark.
constexpr int FaintVop = 20;
constexpr int DarkVop = 70;
} // namespace

TLcdPanelView::TLcdPanelView(TPcd8544& Lcd, QWidget* Parent)
    : QWidget(Parent)
    , Lcd(Lcd)
{
    // The glass is the panel's size: stretched, it would show as blank rows.
    setFixedSize(sizeHint());
    connect(&Refresh, &QTimer::timeout, this, [this] {
        if (!this->Lcd.TakeChanged())
            return;
        update();
    });
    Refresh.start(50);
}

QSize TLcdPanelView::sizeHint() const
{
    return {TPcd8544::Columns * Scale + 8, TPcd8544::Banks * 8 * Scale + 8};
}

void TLcdPanelView::paintEvent(QPaintEvent*)
{
    QPainter Paint(this);
    Paint.fillRect(rect(), Glass);
    const double Contrast = std::clamp((Lcd.Vop() - FaintVop) / double(DarkVop - FaintVop), 0.0, 1.0);
    QColor Pixel = Ink;
    Pixel.setAlphaF(0.15 + 0.85 * Contrast);
    for (int Y = 0; Y < TPcd8544::Banks * 8; ++Y)
        for (int X = 0; X < TPcd8544::Columns; ++X)
            if (Lcd.PixelShown(X, Y))
                Paint.fillRect(4 + X * Scale, 4 + Y * Scale, Scale, Scale, Pixel);
}
