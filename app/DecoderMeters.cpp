#include "DecoderMeters.h"

#include "decoder/DecoderTransactions.h"
#include "decoder/Vs10xxControl.h"
#include "sim/DeviceModel.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
QProgressBar* DecoderMeter(int Maximum, const QString& Format)
{
    auto* Bar = new QProgressBar;
    Bar->setRange(0, Maximum);
    Bar->setFormat(Format);
    return Bar;
}

// A peak level as the meter shows it: dB below full scale, 0..60.
int MeterValue(int Peak)
{
    if (Peak <= 0)
        return 0;
    return std::max(0, 60 + static_cast<int>(std::lround(20 * std::log10(Peak / 32767.0))));
}
} // namespace

TDecoderReadout::TDecoderReadout(TDeviceModel& Model, int FifoBytes, QWidget* Parent)
    : QWidget(Parent)
    , Model(Model)
{
    Registers = new QLabel;
    Registers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    State = new QLabel;
    FifoBar = DecoderMeter(FifoBytes, QStringLiteral("%v of %m bytes"));
    LeftLevel = DecoderMeter(60, QString());
    RightLevel = DecoderMeter(60, QString());
    Form = new QFormLayout;
    Form->addRow(QStringLiteral("Registers"), Registers);
    Form->addRow(QStringLiteral("FIFO"), FifoBar);
    Form->addRow(QStringLiteral("Decoder"), State);
    Form->addRow(QStringLiteral("Level L"), LeftLevel);
    Form->addRow(QStringLiteral("Level R"), RightLevel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addStretch();
}

void TDecoderReadout::Refresh()
{
    if (!Model.TakeChanged() && !Registers->text().isEmpty())
        return;
    ShowChip();
}

void TDecoderReadout::ShowDecoding(const QString& Doing, const QString& Beside, uint16_t DecodeTime, bool DataRequest,
    uint16_t Volume, size_t FifoFill, std::array<int, 2> Peaks)
{
    FifoBar->setValue(static_cast<int>(FifoFill));
    State->setText(QStringLiteral("%1\ndecode time %2   DREQ %3%4\nvolume L %5  R %6")
                       .arg(Doing, QString::fromStdString(DecodeTimeText(DecodeTime)),
                           DataRequest ? QStringLiteral("high") : QStringLiteral("low"), Beside,
                           QString::fromStdString(VolumeText(Volume >> 8)),
                           QString::fromStdString(VolumeText(Volume & 0xFF))));
    LeftLevel->setValue(MeterValue(Peaks[0]));
    RightLevel->setValue(MeterValue(Peaks[1]));
}

QString SineTestText(double Hz)
{
    return QStringLiteral("sine test, %1 Hz").arg(Hz);
}

QString Hex16(uint16_t Value)
{
    return QStringLiteral("%1").arg(Value, 4, 16, QLatin1Char('0')).toUpper();
}
