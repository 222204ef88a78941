#pragma once

#include "DecoderMeters.h"

class TVs1001;

// The bench's MP3 decoder as an engineer wants to see it: registers, FIFO,
// DREQ, what it is decoding, volume, sine test and a level meter.
class TDecoderView final : public TDecoderReadout {
public:
    explicit TDecoderView(TVs1001& Chip, QWidget* Parent = nullptr);

private:
    void ShowChip() override;

    TVs1001& Chip;
};
