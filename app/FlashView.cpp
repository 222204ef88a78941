#include "FlashView.h"

#include "HexView.h"
#include "widgets/FileChoice.h"
#include "widgets/HandlerEdge.h"

#include "sim/Bench.h"
#include "sim/SpiFlash.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString ImageFilter = QStringLiteral("Flash image (*.bin);;All files (*)");
}

TFlashView::TFlashView(
    TSpiFlash& Flash, TBench& Bench, QFileDialog* OpenDialog, QFileDialog* SaveDialog, QWidget* Parent)
    : QWidget(Parent)
    , Flash(Flash)
    , Bench(Bench)
    , OpenDialog(OpenDialog)
    , SaveDialog(SaveDialog)
{
    Identity = new QLabel;
    btnErase = new QPushButton(QStringLiteral("Erase"));
    btnLoadImage = new QPushButton(QStringLiteral("Load Image..."));
    btnSaveImage = new QPushButton(QStringLiteral("Save Image..."));
    Contents = new THexView(Flash.Memory());
    Contents->setAccessibleName(QStringLiteral("Flash Contents"));
    Identity->setWordWrap(true);
    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {btnErase, btnLoadImage, btnSaveImage})
        Buttons->addWidget(Button);
    Buttons->addStretch();
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Identity);
    Layout->addLayout(Buttons);
    Layout->addWidget(Contents, 1);
    connect(btnErase, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnEraseClick(); }));
    connect(btnLoadImage, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnLoadImageClick(); }));
    connect(btnSaveImage, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnSaveImageClick(); }));
    Refresh();
}

void TFlashView::Refresh()
{
    const uint8_t Status = Flash.Status(Bench.NowNs());
    Identity->setText(QStringLiteral("W25Q80-like, 1 MiB, JEDEC ID EF 40 14   status %1 (%2%3)")
                          .arg(Status, 2, 16, QLatin1Char('0'))
                          .arg(Status & TSpiFlash::StatusBusy ? QStringLiteral("busy") : QStringLiteral("ready"))
                          .arg(Status & TSpiFlash::StatusWriteEnabled ? QStringLiteral(", write enabled") : QString()));
    if (Flash.TakeChanged())
        Contents->BytesChanged();
}

void TFlashView::btnEraseClick()
{
    Flash.Erase();
    Refresh();
}

void TFlashView::btnLoadImageClick()
{
    const QString Path = ChosenFile(OpenDialog, QStringLiteral("Load Flash Image"), ImageFilter, QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Path, File.errorString());
    const QByteArray Image = File.read(qint64(Flash.Size()) + 1);
    if (File.error() != QFileDevice::NoError)
        RaiseFileError("Cannot read file", Path, File.errorString());
    if (!Flash.LoadImage(reinterpret_cast<const uint8_t*>(Image.constData()), size_t(Image.size())))
        RaiseFileError("Cannot load image", Path, QStringLiteral("It is larger than the flash (1 MiB)."));
    Refresh();
}

void TFlashView::btnSaveImageClick()
{
    const QString Path = ChosenFile(SaveDialog, QStringLiteral("Save Flash Image"), ImageFilter, QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(
        Path, QByteArray(reinterpret_cast<const char*>(Flash.Memory().data()), qsizetype(Flash.Memory().size())));
}
