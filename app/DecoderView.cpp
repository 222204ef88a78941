#include "DecoderView.h"

#include "DecoderMeters.h"

#include "decoder/DecoderTransactions.h"
#include "sim/Vs1001.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TDecoderView::TDecoderView(TVs1001& Chip, QWidget* Parent)
    : QWidget(Parent)
    , Chip(Chip)
{
    Registers = new QLabel;
    Registers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    State = new QLabel;
    FifoBar = DecoderMeter(TVs1001::FifoSize, QStringLiteral("%v of %m bytes"));
    LeftLevel = DecoderMeter(60, QString());
    RightLevel = DecoderMeter(60, QString());
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Registers"), Registers);
    Form->addRow(QStringLiteral("FIFO"), FifoBar);
    Form->addRow(QStringLiteral("Decoder"), State);
    Form->addRow(QStringLiteral("Level L"), LeftLevel);
    Form->addRow(QStringLiteral("Level R"), RightLevel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addStretch();
    Refresh();
}

void TDecoderView::Refresh()
{
    if (!Chip.TakeChanged() && !Registers->text().isEmpty())
        return;
    const uint16_t Volume = Chip.Register(Vs1001::Volume);
    Registers->setText(QStringLiteral("MODE %1  STATUS %2  CLOCKF %3\nDECODE_TIME %4  AUDATA %5  VOL %6")
                           .arg(Hex16(Chip.Register(Vs1001::Mode)), Hex16(Chip.Register(Vs1001::Status)),
                               Hex16(Chip.Register(Vs1001::ClockF)), Hex16(Chip.Register(Vs1001::DecodeTime)),
                               Hex16(Chip.Register(Vs1001::AuData)), Hex16(Volume)));
    FifoBar->setValue(static_cast<int>(Chip.FifoFill()));
    QString Playing;
    if (Chip.InReset())
        Playing = QStringLiteral("held in reset");
    else if (Chip.SineFrequency() > 0)
        Playing = QStringLiteral("sine test, %1 Hz").arg(Chip.SineFrequency());
    else if (Chip.Register(Vs1001::AuData) != 0)
        Playing = QString::fromStdString(StreamInfoText(Chip.Register(Vs1001::AuData))).trimmed();
    else
        Playing = QStringLiteral("idle");
    State->setText(QStringLiteral("%1\ndecode time %2   DREQ %3\nvolume L %4  R %5")
                       .arg(Playing, QString::fromStdString(DecodeTimeText(Chip.Register(Vs1001::DecodeTime))),
                           Chip.WantsData() ? QStringLiteral("high") : QStringLiteral("low"),
                           QString::fromStdString(VolumeDecibels(Volume >> 8, '.')),
                           QString::fromStdString(VolumeDecibels(Volume & 0xFF, '.'))));
    const auto Peaks = Chip.PeakLevels();
    LeftLevel->setValue(MeterValue(Peaks[0]));
    RightLevel->setValue(MeterValue(Peaks[1]));
}
