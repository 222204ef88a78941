#pragma once

#include <QString>

#include <cstdint>

class QProgressBar;

// What the decoder views share: a bar with its text, a peak level as the
// meter shows it (dB below full scale, 0..60), a register in hex.
QProgressBar* DecoderMeter(int Maximum, const QString& Format);
int MeterValue(int Peak);
QString Hex16(uint16_t Value);
