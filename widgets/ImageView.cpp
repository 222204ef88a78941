/*
 * Shows a picture kept at the widget's own size and hands input to two callbacks, either of which
 * may be unset. Painting and the owner both reach the picture through Canvas, which refits it
 * after a resize. Arrow, Space and Delete keys end in the same callbacks as the mouse, so the
 * owner handles one kind of input.
 */
#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TImageView::TImageView(QWidget* Parent)
    : QWidget(Parent)
{
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    // Qt need not clear the background first, as paintEvent covers the whole widget with the
    // canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TImageView::SetKeyCursor(QPoint Start, QSize Step)
{
    KeyCursor = Start;
    KeyStep = Step;
}

QImage& TImageView::Canvas()
{
    // After a resize the old picture is copied to the top left of a white one; what lies outside a
    // smaller size is lost.
    if (Picture.size() != size()) {
        QImage Grown(size(), QImage::Format_RGB32);
        Grown.fill(Qt::white);
        QPainter(&Grown).drawImage(0, 0, Picture);
        Picture = Grown;
    }
    return Picture;
}

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter Paint(this);
    Paint.drawImage(0, 0, Canvas());
    if (hasFocus()) {
        Paint.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        Paint.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TImageView::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        OnMouseMove(Event->buttons(), Event->position().toPoint().x(), Event->position().toPoint().y());
}

void TImageView::mousePressEvent(QMouseEvent* Event)
{
    if (OnMouseDown)
        OnMouseDown(Event->button(), Event->position().toPoint().x(), Event->position().toPoint().y());
}

void TImageView::keyPressEvent(QKeyEvent* Event)
{
    const auto Move = [this](int Dx, int Dy) {
        // Stops at the edge even within a step: 100 pixels wide with steps of 8, the cursor goes
        // from 96 to 99.
        KeyCursor
            = QPoint(std::clamp(KeyCursor.x() + Dx, 0, width() - 1), std::clamp(KeyCursor.y() + Dy, 0, height() - 1));
        if (OnMouseMove)
            OnMouseMove(Qt::NoButton, KeyCursor.x(), KeyCursor.y());
    };
    const auto Press = [this](Qt::MouseButton Button) {
        if (OnMouseDown)
            OnMouseDown(Button, KeyCursor.x(), KeyCursor.y());
    };
    switch (Event->key()) {
    case Qt::Key_Left:
        Move(-KeyStep.width(), 0);
        break;
    case Qt::Key_Right:
        Move(KeyStep.width(), 0);
        break;
    case Qt::Key_Up:
        Move(0, -KeyStep.height());
        break;
    case Qt::Key_Down:
        Move(0, KeyStep.height());
        break;
    case Qt::Key_Space:
        Press(Qt::LeftButton);
        break;
    case Qt::Key_Delete:
        Press(Qt::RightButton);
        break;
    default:
        QWidget::keyPressEvent(Event);
    }
}
