#include "LcdPanelView.h"

#include "lcd/GlassPicture.h"
#include "sim/Pcd8544.h"

#include <QPainter>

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
    Paint.drawImage(0, 0, GlassPicture([this](int X, int Y) { return Lcd.PixelDrawn(X, Y); }, Lcd.Vop(), Scale));
}
