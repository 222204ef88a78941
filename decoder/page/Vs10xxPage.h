#pragma once

#include "chips/Vs10xxRegisters.h"
#include "widgets/FileChoice.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class TSession;

// The "VS1053" page: the VS1003 and VS1053b as today's boards carry them:
// initialisation, volume, the sine test, any stream they play (under DREQ),
// VLSI plugins, the fix for boards that boot into MIDI mode, and recording.
class TVs10xxPage final : public QWidget {
    Q_OBJECT

public:
    TVs10xxPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent = nullptr);

    TVs10xxChip Chip() const;
    // True while a playback or a recording runs; the shell holds the page
    // shown and the window open until then.
    bool Busy() const { return Working; }
    // Ends a playback or recording at its next burst or block, as "Stop" does.
    void Stop() { StopAsked = true; }

    QComboBox* cmbChip;
    QPushButton* btnInit;
    QPushButton* btnSineOn;
    QPushButton* btnSineOff;
    QSlider* sldVolume;
    QLabel* labVolume;
    QPushButton* btnPlay;
    QPushButton* btnStop;
    QProgressBar* barProgress;
    QLabel* labTime;
    QLabel* labStream;
    QPushButton* btnLoadPlugin;
    QPushButton* btnMidiFix;
    QSpinBox* spnSeconds;
    QPushButton* btnRecord;
    QProgressBar* barRecord;
    QLabel* labRecorded;
    QLabel* labResult;

signals:
    // The bench plugs the chip chosen.
    void ChipChosen(TVs10xxChip Chip);
    void StatusText(const QString& Text);

private:
    void Initialise();
    void SendVolume();
    void Play();
    void LoadPlugin();
    void LeaveMidiMode();
    void Record();
    void ChipChanged();
    void SineTest(bool On);
    // The player's progress, time and stream as they are with nothing playing.
    void ClearPlayer();
    void Ready();
    void Say(const QString& Text);

    TSession& Session;
    TFileDialogs Dialogs;
    bool Working = false;
    bool StopAsked = false;
};
