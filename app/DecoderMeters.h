#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>

class QFormLayout;
class QLabel;
class QProgressBar;
class TDeviceModel;

// What the decoder views share: the registers, the FIFO, what the chip is
// doing with its decode time, DREQ and volume, and a level meter, repainted
// only when the model says it changed.
class TDecoderReadout : public QWidget {
public:
    // Reads the model again; cheap, called from the bench window's timer.
    void Refresh();

    QLabel* Registers = nullptr;
    QLabel* State = nullptr;
    QProgressBar* FifoBar = nullptr;
    QProgressBar* LeftLevel = nullptr;
    QProgressBar* RightLevel = nullptr;

protected:
    TDecoderReadout(TDeviceModel& Model, int FifoBytes, QWidget* Parent);
    // Fills the registers and calls ShowDecoding.
    virtual void ShowChip() = 0;
    // Beside is what a chip adds after DREQ on its line ("" for none).
    void ShowDecoding(const QString& Doing, const QString& Beside, uint16_t DecodeTime, bool DataRequest,
        uint16_t Volume, size_t FifoFill, std::array<int, 2> Peaks);

    QFormLayout* Form = nullptr;

private:
    TDeviceModel& Model;
};

QString SineTestText(double Hz);
QString Hex16(uint16_t Value);
