#include "ShipPicture.h"

#include <QPainter>
#include <QPolygon>

QImage ShipPicture()
{
    QImage Ship(84, 48, QImage::Format_RGB32);
    Ship.fill(Qt::white);
    QPainter Paint(&Ship);
    Paint.setRenderHint(QPainter::Antialiasing, false);
    Paint.setPen(Qt::black);
    Paint.setBrush(Qt::black);
    // Hull, masts, sails and a pennant; then the sea.
    Paint.drawPolygon(QPolygon({{10, 33}, {74, 33}, {66, 40}, {17, 40}}));
    Paint.drawLine(32, 6, 32, 33);
    Paint.drawLine(52, 10, 52, 33);
    Paint.setBrush(Qt::white);
    Paint.drawPolygon(QPolygon({{34, 8}, {48, 30}, {34, 30}}));
    Paint.drawPolygon(QPolygon({{30, 9}, {30, 30}, {15, 30}}));
    Paint.drawPolygon(QPolygon({{54, 12}, {66, 30}, {54, 30}}));
    Paint.setBrush(Qt::black);
    Paint.drawPolygon(QPolygon({{32, 2}, {38, 4}, {32, 6}}));
    Paint.drawLine(52, 10, 70, 31);
    for (int X = 0; X < 84; X += 8) {
        Paint.drawArc(X, 41, 8, 5, 0, 180 * 16);
        Paint.drawArc(X + 4, 44, 8, 4, 0, 180 * 16);
    }
    return Ship;
}
