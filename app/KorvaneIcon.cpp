#include "KorvaneIcon.h"

#include <QPainter>
#include <QPainterPath>

QImage KorvaneIcon(int Size)
{
    QImage Icon(Size, Size, QImage::Format_ARGB32);
    Icon.fill(Qt::transparent);
    QPainter Paint(&Icon);
    Paint.setRenderHint(QPainter::Antialiasing, Size > 32);
    const qreal U = Size / 32.0;
    Paint.scale(U, U);

    // Pins on both long sides.
    Paint.setPen(Qt::NoPen);
    Paint.setBrush(QColor(192, 192, 192));
    for (int Pin = 0; Pin < 5; ++Pin) {
        Paint.drawRect(QRectF(3, 6 + Pin * 5, 4, 2));
        Paint.drawRect(QRectF(25, 6 + Pin * 5, 4, 2));
    }
    // The chip body with its notch.
    Paint.setBrush(QColor(0, 0, 0));
    Paint.drawRect(QRectF(7, 3, 18, 27));
    Paint.setBrush(QColor(128, 128, 128));
    Paint.drawEllipse(QRectF(14, 1, 4, 4));
    // A clock wave across it, in lime as the panel titles.
    QPainterPath Wave;
    Wave.moveTo(9, 22);
    for (int Step = 0; Step < 3; ++Step) {
        const qreal X = 9 + Step * 5;
        Wave.lineTo(X, 13);
        Wave.lineTo(X + 2.5, 13);
        Wave.lineTo(X + 2.5, 22);
        Wave.lineTo(X + 5, 22);
    }
    Paint.setBrush(Qt::NoBrush);
    Paint.setPen(QPen(QColor(0, 255, 0), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    Paint.drawPath(Wave);
    return Icon;
}
