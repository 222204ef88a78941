#include "PanelPicture.h"

#include "GraphicConverter.h"
#include "NokiaGraphicFunctions.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

// Qt refuses pictures over 128 MB decoded, unsaid; an 8192 x 8192 picture
// at 32 bits fits ours, and one beyond it is refused in words.
constexpr int MostDecodedMiB = 256;

QImage Read(QImageReader& Reader, QString& Error)
{
    Reader.setAllocationLimit(MostDecodedMiB);
    const QSize Size = Reader.size();
    const qint64 DecodedMiB = (qint64(Size.width()) * Size.height() * 4 + (1 << 20) - 1) >> 20;
    if (Size.isValid() && DecodedMiB > MostDecodedMiB) {
        Error = QStringLiteral("its %1 x %2 pixels take %3 MiB decoded, more than the %4 MiB a picture may take")
                    .arg(Size.width())
                    .arg(Size.height())
                    .arg(DecodedMiB)
                    .arg(MostDecodedMiB);
        return {};
    }
    QImage Loaded = Reader.read();
    if (Loaded.isNull())
        Error = Reader.errorString();
    return Loaded;
}

} // namespace

QImage ReadPicture(const QString& Path, QString& Error)
{
    QImageReader Reader(Path);
    return Read(Reader, Error);
}

QImage ReadPictureData(const QByteArray& Bytes, QString& Error)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    return Read(Reader, Error);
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

QString PicturePatterns()
{
    QStringList Patterns;
    for (const QByteArray& Format : QImageReader::supportedImageFormats())
        Patterns << QStringLiteral("*.") + QString::fromLatin1(Format);
    return Patterns.join(QLatin1Char(' '));
}
