#include "DecoderView.h"

#include "decoder/DecoderTransactions.h"
#include "sim/Vs1001.h"

#include <QLabel>

TDecoderView::TDecoderView(TVs1001& Chip, QWidget* Parent)
    : TDecoderReadout(Chip, TVs1001::FifoSize, Parent)
    , Chip(Chip)
{
    Refresh();
}

void TDecoderView::ShowChip()
{
    Registers->setText(QStringLiteral("MODE %1  STATUS %2  CLOCKF %3\nDECODE_TIME %4  AUDATA %5  VOL %6")
                           .arg(Hex16(Chip.Register(Vs1001::Mode)), Hex16(Chip.Register(Vs1001::Status)),
                               Hex16(Chip.Register(Vs1001::ClockF)), Hex16(Chip.Register(Vs1001::DecodeTime)),
                               Hex16(Chip.Register(Vs1001::AuData)), Hex16(Chip.Register(Vs1001::Volume))));
    QString Playing;
    if (Chip.InReset())
        Playing = QStringLiteral("held in reset");
    else if (Chip.SineFrequency() > 0)
        Playing = SineTestText(Chip.SineFrequency());
    else if (Chip.Register(Vs1001::AuData) != 0)
        Playing = QString::fromStdString(StreamInfoText(Chip.Register(Vs1001::AuData))).trimmed();
    else
        Playing = QStringLiteral("idle");
    ShowDecoding(Playing, QString(), Chip.Register(Vs1001::DecodeTime), Chip.WantsData(), Chip.Register(Vs1001::Volume),
        Chip.FifoFill(), Chip.PeakLevels());
}
