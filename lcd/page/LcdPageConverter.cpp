// "Nokia" page: the graphic converter.
#include "LcdPage.h"
#include "ui_LcdPage.h"

#include "widgets/ImageView.h"

#include "lcd/GraphicConverter.h"
#include "lcd/LcdController.h"

#include <QImageReader>
#include <QPainter>

namespace {

// Bitmaps first; then every picture format this build of Qt reads.
QString PictureFilters()
{
    QStringList Patterns;
    for (const QByteArray& Format : QImageReader::supportedImageFormats())
        Patterns << QStringLiteral("*.") + QString::fromLatin1(Format);
    return QStringLiteral("Bitmap File (*.bmp);;Picture (%1)").arg(Patterns.join(QLatin1Char(' ')));
}

// Only pure black is on.
std::array<uint8_t, 504> PictureBytes(const QImage& Picture)
{
    return ScreenBytes([&Picture](int X, int Y) { return (Picture.pixel(X, Y) & 0xFFFFFFu) == 0; });
}

} // namespace

void TLcdPage::ClearPicture()
{
    ui->Image1->Canvas().fill(Qt::white);
    ui->Image1->update();
}

// A loaded picture is kept as plain pixels at its own size from the top-left
// corner: larger ones are cut to the panel, smaller ones have white around.
void TLcdPage::LoadPicture()
{
    const QString Path
        = ChosenFile(Dialogs.Open, QStringLiteral("Open Bitmap File"), PictureFilters(), QStringLiteral("bmp"));
    if (Path.isEmpty())
        return;
    QImageReader Reader(Path);
    const QImage Loaded = Reader.read();
    if (Loaded.isNull())
        RaiseFileError("Cannot load picture", Path, Reader.errorString());
    // Drawn over white, so transparent pixels look as on screen: unlit.
    QImage& Picture = ui->Image1->Canvas();
    Picture.fill(Qt::white);
    QPainter(&Picture).drawImage(0, 0, Loaded);
    ui->Image1->update();
}

void TLcdPage::TransferPicture()
{
    LcdSendScreen(Session, PictureBytes(ui->Image1->Canvas()));
}

void TLcdPage::ExportPicture()
{
    const QString Path = ChosenFile(Dialogs.SaveAs, QStringLiteral("Export Bitmap As Text"),
        QStringLiteral("Text File (*.txt)"), QStringLiteral("txt"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray::fromStdString(DbExportText(PictureBytes(ui->Image1->Canvas()))));
}
