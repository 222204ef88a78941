#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class TVs10xx;

// A VS1003 or VS1053b on the bench: its registers, FIFO, DREQ, what it is
// doing (a stream, the sine test, recording, real-time MIDI), what was loaded
// into WRAM, volume and a level meter.
class TVs10xxView final : public QWidget {
public:
    explicit TVs10xxView(TVs10xx& Chip, QWidget* Parent = nullptr);
    void Refresh();

    QLabel* Registers = nullptr;
    QLabel* State = nullptr;
    QProgressBar* FifoBar = nullptr;
    QProgressBar* LeftLevel = nullptr;
    QProgressBar* RightLevel = nullptr;

private:
    TVs10xx& Chip;
};
