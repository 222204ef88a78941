#include "Vs10xxView.h"

#include "DecoderMeters.h"

#include "decoder/DecoderTransactions.h"
#include "decoder/Vs10xxTransactions.h"
#include "sim/Vs10xx.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TVs10xxView::TVs10xxView(TVs10xx& Chip, QWidget* Parent)
    : QWidget(Parent)
    , Chip(Chip)
{
    Registers = new QLabel;
    Registers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    State = new QLabel;
    FifoBar = DecoderMeter(static_cast<int>(Chip.Facts().FifoBytes), QStringLiteral("%v of %m bytes"));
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

void TVs10xxView::Refresh()
{
    if (!Chip.TakeChanged() && !Registers->text().isEmpty())
        return;
    QString Text;
    for (uint8_t Address = 0; Address < Vs10xx::RegisterCount; ++Address) {
        if (Address == Vs10xx::Wram)
            continue;
        Text += QStringLiteral("%1 %2")
                    .arg(QLatin1StringView(Vs10xx::RegisterNames[Address]))
                    .arg(Hex16(Chip.Register(Address)));
        Text += (Address % 4 == 3) ? QStringLiteral("\n") : QStringLiteral("  ");
    }
    Registers->setText(Text.trimmed());
    FifoBar->setValue(static_cast<int>(Chip.FifoFill()));
    QString Doing;
    if (Chip.InReset())
        Doing = QStringLiteral("held in reset");
    else if (Chip.MidiMode())
        Doing = QStringLiteral("real-time MIDI mode (GPIO1 high at boot)");
    else if (Chip.SineFrequency() > 0)
        Doing = QStringLiteral("sine test, %1 Hz").arg(Chip.SineFrequency());
    else if (Chip.Recording())
        Doing = QStringLiteral("recording, %1 words waiting").arg(Chip.Register(Vs10xx::Hdat1));
    else if (!Chip.StreamFormat().empty())
        Doing = QString::fromStdString(Chip.StreamFormat() + ": "
            + Vs10xxStreamInfoText(
                Chip.Register(Vs10xx::AuData), Chip.Register(Vs10xx::Hdat0), Chip.Register(Vs10xx::Hdat1)))
                    .trimmed();
    else
        Doing = QStringLiteral("idle");
    const uint16_t Volume = Chip.Register(Vs10xx::Volume);
    State->setText(QStringLiteral("%1\ndecode time %2   DREQ %3   WRAM words written %4\nvolume L %5  R %6")
                       .arg(Doing, QString::fromStdString(DecodeTimeText(Chip.Register(Vs10xx::DecodeTime))),
                           Chip.WantsData() ? QStringLiteral("high") : QStringLiteral("low"))
                       .arg(Chip.WramWordsWritten())
                       .arg(QString::fromStdString(VolumeDecibels(Volume >> 8, '.')),
                           QString::fromStdString(VolumeDecibels(Volume & 0xFF, '.'))));
    const auto Peaks = Chip.PeakLevels();
    LeftLevel->setValue(MeterValue(Peaks[0]));
    RightLevel->setValue(MeterValue(Peaks[1]));
}
