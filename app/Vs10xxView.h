#pragma once

#include "DecoderMeters.h"

class TVs10xx;

// A VS1003 or VS1053b on the bench: its registers, FIFO, DREQ, what it is
// doing (a stream, the sine test, recording, real-time MIDI), what was loaded
// into WRAM, volume and a level meter.
class TVs10xxView final : public TDecoderReadout {
public:
    explicit TVs10xxView(TVs10xx& Chip, QWidget* Parent = nullptr);

private:
    void ShowChip() override;

    TVs10xx& Chip;
};
