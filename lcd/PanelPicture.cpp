#include "PanelPicture.h"

#include "GraphicConverter.h"
#include "NokiaGraphicFunctions.h"

#include <QImageReader>
#include <QPainter>

QImage ReadPicture(const QString& Path, QString& Error)
{
    QImageReader Reader(Path);
    QImage Loaded = Reader.read();
    if (Loaded.isNull())
        Error = Reader.errorString();
    return Loaded;
}

void DrawOnPanelCanvas(QImage& Canvas, const QImage& Loaded)
{
    Canvas.fill(Qt::white);
    QPainter(&Canvas).drawImage(0, 0, Loaded);
}

QImage PanelCanvas(const QImage& Loaded)
{
    QImage Canvas(LcdWidth, LcdHeight, QImage::Format_RGB32);
    DrawOnPanelCanvas(Canvas, Loaded);
    return Canvas;
}

std::array<uint8_t, 504> PictureBytes(const QImage& Canvas)
{
    return ScreenBytes([&Canvas](int X, int Y) { return (Canvas.pixel(X, Y) & 0xFFFFFFu) == 0; });
}
