#include "PanelPicture.h"

#include "GraphicConverter.h"
#include "HeldBackStderr.h"
#include "NokiaGraphicFunctions.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <atomic>
#include <mutex>

namespace {

// Qt's image plugins warn on the message log as well as failing, and libpng
// prints its own "libpng error: Read Error" on standard error; while a
// picture is read here both are kept back, the failure saying the cause
// once. Other threads' messages pass on.
class TQuietImageIo {
public:
    TQuietImageIo()
    {
        const std::lock_guard Lock(Guard);
        if (Readers++ == 0)
            Previous = qInstallMessageHandler(Handle);
        ++Quiet;
    }
    ~TQuietImageIo()
    {
        --Quiet;
        const std::lock_guard Lock(Guard);
        if (--Readers == 0)
            qInstallMessageHandler(Previous);
    }
    TQuietImageIo(const TQuietImageIo&) = delete;
    TQuietImageIo& operator=(const TQuietImageIo&) = delete;

private:
    static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
    {
        if (Quiet > 0)
            return;
        if (const QtMessageHandler Passed = Previous)
            Passed(Type, Context, Text);
    }

    static inline std::mutex Guard;
    static inline int Readers = 0;
    static inline std::atomic<QtMessageHandler> Previous = nullptr;
    static inline thread_local int Quiet = 0;
};

// Qt refuses pictures over 128 MB decoded, unsaid; an 8192 x 8192 picture
// at 32 bits fits ours, and one beyond it is refused in words.
constexpr int MostDecodedMiB = 256;

// A decoder that took in the whole file and still failed wanted more of it.
QString CauseOf(const QImageReader& Reader, const QByteArray& Format)
{
    const QIODevice* Device = Reader.device();
    if (Device && Device->size() == 0)
        return QStringLiteral("it is empty");
    if (Reader.error() == QImageReader::InvalidDataError && Device && Device->atEnd())
        return QStringLiteral("it is cut short: its %1 bytes end before the %2picture does")
            .arg(Device->size())
            .arg(Format.isEmpty() ? QString() : QString::fromLatin1(Format).toUpper() + QLatin1Char(' '));
    return Reader.errorString();
}

QImage Read(QImageReader& Reader, QString& Error)
{
    const TQuietImageIo Quiet;
    const THeldBackStderr HeldBack("libpng ");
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
    const QByteArray Format = Reader.format();
    QImage Loaded = Reader.read();
    if (Loaded.isNull())
        Error = CauseOf(Reader, Format);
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
    // QImageReader reads from a device, which has to be open and outlive the reader.
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    return Read(Reader, Error);
}

void DrawOnPanelCanvas(QImage& Canvas, const QImage& Loaded)
{
    Canvas.fill(Qt::white);
    // The temporary painter ends with this statement, which releases Canvas for the caller.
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
    // The mask drops the alpha byte, so opaque black counts as lit while 0x010101 does not.
    return ScreenBytes([&Canvas](int X, int Y) { return (Canvas.pixel(X, Y) & 0xFFFFFFu) == 0; });
}

QString PicturePatterns()
{
    QStringList Patterns;
    for (const QByteArray& Format : QImageReader::supportedImageFormats())
        Patterns << QStringLiteral("*.") + QString::fromLatin1(Format);
    return Patterns.join(QLatin1Char(' '));
}
