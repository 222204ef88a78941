#include "Vs10xxView.h"

#include "decoder/Vs10xxTransactions.h"
#include "sim/Vs10xx.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TVs10xxView::TVs10xxView(TVs10xx& Chip, QWidget* Parent)
    : TDecoderReadout(Chip, static_cast<int>(Chip.Facts().FifoBytes), Parent)
    , Chip(Chip)
{
    chkGpio0High = new QCheckBox(QStringLiteral("GPIO0 high"));
    chkGpio1High = new QCheckBox(QStringLiteral("GPIO1 high"));
    auto* Straps = new QHBoxLayout;
    for (QCheckBox* Strap : {chkGpio0High, chkGpio1High}) {
        Strap->setToolTip(Chip.Facts().MidiStrap
                ? QStringLiteral("The board's pull-up, read at every reset: GPIO0 high boots from an EEPROM on the "
                                 "GPIO pins; GPIO0 low and GPIO1 high boot into real-time MIDI mode")
                : QStringLiteral("The board's pull-up, read at every reset: GPIO0 high boots from an EEPROM on the "
                                 "GPIO pins"));
        connect(Strap, &QCheckBox::clicked, this, [this] { chkStrapClick(); });
        Straps->addWidget(Strap);
    }
    Straps->addStretch();
    Form->addRow(QStringLiteral("Boot straps"), Straps);
    Refresh();
}

void TVs10xxView::chkStrapClick()
{
    Chip.SetStraps({chkGpio0High->isChecked(), chkGpio1High->isChecked()});
}

void TVs10xxView::ShowChip()
{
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
    chkGpio0High->setChecked(Chip.Straps().Gpio0High);
    chkGpio1High->setChecked(Chip.Straps().Gpio1High);
    QString Doing;
    if (Chip.InReset())
        Doing = QStringLiteral("held in reset");
    else if (Chip.MidiMode())
        Doing = QStringLiteral("real-time MIDI mode (GPIO0 low, GPIO1 high at boot)");
    else if (Chip.SineFrequency() > 0)
        Doing = SineTestText(Chip.SineFrequency());
    else if (Chip.Recording())
        Doing = QStringLiteral("recording, %1 words waiting").arg(Chip.Register(Vs10xx::Hdat1));
    else if (!Chip.StreamFormat().empty())
        Doing = QString::fromStdString(Chip.StreamFormat() + ": "
            + Vs10xxStreamInfoText(
                Chip.Register(Vs10xx::AuData), Chip.Register(Vs10xx::Hdat0), Chip.Register(Vs10xx::Hdat1)))
                    .trimmed();
    else
        Doing = QStringLiteral("idle");
    ShowDecoding(Doing, QStringLiteral("   WRAM words written %1").arg(Chip.WramWordsWritten()),
        Chip.Register(Vs10xx::DecodeTime), Chip.WantsData(), Chip.Register(Vs10xx::Volume), Chip.FifoFill(),
        Chip.PeakLevels());
}
