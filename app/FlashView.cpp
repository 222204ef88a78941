#include "FlashView.h"

#include "widgets/FileChoice.h"
#include "widgets/HandlerEdge.h"
#include "widgets/HexView.h"

#include "chips/FlashProtection.h"
#include "sim/Bench.h"
#include "sim/SpiFlash.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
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
    labPart = new QLabel(QStringLiteral("&Part:"));
    cmbPart = new QComboBox;
    for (const TFlashPart& Part : FlashParts())
        cmbPart->addItem(QStringLiteral("%1 (%2)").arg(
            QString::fromStdString(Part.FullName()), QString::fromStdString(SizeText(Part.Size))));
    labPart->setBuddy(cmbPart);
    cmbPart->setAccessibleName(QStringLiteral("Part"));
    btnErase = new QPushButton(QStringLiteral("Erase"));
    btnLoadImage = new QPushButton(QStringLiteral("Load Image..."));
    btnSaveImage = new QPushButton(QStringLiteral("Save Image..."));
    Contents = new THexView(Flash.Memory());
    Contents->setAccessibleName(QStringLiteral("Flash Contents"));
    Identity->setWordWrap(true);
    auto* Chooser = new QHBoxLayout;
    Chooser->addWidget(labPart);
    Chooser->addWidget(cmbPart);
    Chooser->addStretch();
    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {btnErase, btnLoadImage, btnSaveImage})
        Buttons->addWidget(Button);
    Buttons->addStretch();
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Chooser);
    Layout->addWidget(Identity);
    Layout->addLayout(Buttons);
    Layout->addWidget(Contents, 1);
    SelectShownPart();
    connect(
        cmbPart, &QComboBox::currentIndexChanged, this, HandlerEdge(this, [this](int Index) { cmbPartChange(Index); }));
    connect(btnErase, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnEraseClick(); }));
    connect(btnLoadImage, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnLoadImageClick(); }));
    connect(btnSaveImage, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnSaveImageClick(); }));
    Refresh();
}

// The list shows the part the flash is, chosen here, on the command line or
// by a replayed capture's ID.
void TFlashView::SelectShownPart()
{
    const std::vector<TFlashPart>& Parts = FlashParts();
    for (size_t I = 0; I < Parts.size(); ++I)
        if (Parts[I].Id == Flash.Part().Id && std::string(Parts[I].Name) == Flash.Part().Name) {
            const QSignalBlocker Quiet(cmbPart);
            cmbPart->setCurrentIndex(int(I));
        }
}

void TFlashView::cmbPartChange(int Index)
{
    if (Index < 0 || size_t(Index) >= FlashParts().size())
        return;
    Flash.SetPart(FlashParts()[size_t(Index)]);
    Contents->BytesChanged();
    Refresh();
}

void TFlashView::Refresh()
{
    const TFlashPart& Part = Flash.Part();
    const uint8_t Status = Flash.Status(Bench.NowNs());
    const std::optional<TAddressRange> Protected = ProtectedRange(Part, Status, Flash.Status2());
    Identity->setText(
        QStringLiteral("%1, %2, JEDEC ID %3   status %4 (%5%6%7)")
            .arg(QString::fromStdString(Part.FullName()), QString::fromStdString(SizeText(Part.Size)),
                QString::fromStdString(IdText(Part.Id)))
            .arg(Status, 2, 16, QLatin1Char('0'))
            .arg(Status & TSpiFlash::StatusBusy ? QStringLiteral("busy") : QStringLiteral("ready"))
            .arg(Status & TSpiFlash::StatusWriteEnabled ? QStringLiteral(", write enabled") : QString())
            .arg(Protected && Protected->Length
                    ? QStringLiteral(", %1 protected").arg(QString::fromStdString(RangeText(Part, *Protected)))
                    : QString()));
    // A replayed capture may have made the flash another part.
    if (Flash.TakeChanged()) {
        SelectShownPart();
        Contents->BytesChanged();
    }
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
        RaiseFileError("Cannot load image", Path,
            QStringLiteral("It is larger than the flash (%1).").arg(QString::fromStdString(SizeText(Flash.Size()))));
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
