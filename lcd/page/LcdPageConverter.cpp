// "Nokia" page: the graphic converter.
#include "LcdPage.h"
#include "ui_LcdPage.h"

#include "widgets/ImageView.h"

#include "lcd/GraphicConverter.h"
#include "lcd/LcdController.h"
#include "lcd/PanelPicture.h"

namespace {

// Bitmaps first; then every picture format this build of Qt reads.
QString PictureFilters()
{
    return QStringLiteral("Bitmap File (*.bmp);;Picture (%1)").arg(PicturePatterns());
}

} // namespace

void TLcdPage::ClearPicture()
{
    ui->Image1->Canvas().fill(Qt::white);
    ui->Image1->update();
}

void TLcdPage::LoadPicture()
{
    const QString Path
        = ChosenFile(Dialogs.Open, QStringLiteral("Open Bitmap File"), PictureFilters(), QStringLiteral("bmp"));
    if (Path.isEmpty())
        return;
    QString Error;
    const QImage Loaded = ReadPicture(Path, Error);
    if (Loaded.isNull())
        RaiseFileError("Cannot load picture", Path, Error);
    DrawOnPanelCanvas(ui->Image1->Canvas(), Loaded);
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
