#include "ImageView.h"

#include <QMouseEvent>
#include <QPainter>

TImageView::TImageView(QWidget* Parent)
    : QWidget(Parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& TImageView::Canvas()
{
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
    QPainter(this).drawImage(0, 0, Canvas());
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
