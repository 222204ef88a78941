#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class TVs1001;

// The bench's MP3 decoder as an engineer wants to see it: registers, FIFO,
// DREQ, what it is decoding, volume, sine test and a level meter.
class TDecoderView final : public QWidget {
public:
    explicit TDecoderView(TVs1001& Chip, QWidget* Parent = nullptr);
    // Reads the model again; cheap, called from the bench window's timer.
    void Refresh();

    QLabel* Registers = nullptr;
    QLabel* State = nullptr;
    QProgressBar* FifoBar = nullptr;
    QProgressBar* LeftLevel = nullptr;
    QProgressBar* RightLevel = nullptr;

private:
    TVs1001& Chip;
};
