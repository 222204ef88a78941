#pragma once

#include "DecoderMeters.h"

class QCheckBox;
class TVs10xx;

// A VS1003 or VS1053b on the bench: its registers, FIFO, DREQ, what it is
// doing (a stream, the sine test, recording, real-time MIDI), what was loaded
// into WRAM, volume and a level meter; and the board's boot straps on GPIO0
// and GPIO1, which the chip reads at its next reset.
class TVs10xxView final : public TDecoderReadout {
public:
    explicit TVs10xxView(TVs10xx& Chip, QWidget* Parent = nullptr);

    void chkStrapClick();

    QCheckBox* chkGpio0High = nullptr;
    QCheckBox* chkGpio1High = nullptr;

private:
    void ShowChip() override;

    TVs10xx& Chip;
};
