#include "DecoderMeters.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

QProgressBar* DecoderMeter(int Maximum, const QString& Format)
{
    auto* Bar = new QProgressBar;
    Bar->setRange(0, Maximum);
    Bar->setFormat(Format);
    return Bar;
}

int MeterValue(int Peak)
{
    if (Peak <= 0)
        return 0;
    return std::max(0, 60 + static_cast<int>(std::lround(20 * std::log10(Peak / 32767.0))));
}

QString Hex16(uint16_t Value)
{
    return QStringLiteral("%1").arg(Value, 4, 16, QLatin1Char('0')).toUpper();
}
