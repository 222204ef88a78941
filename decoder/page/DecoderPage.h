#pragma once

#include "widgets/FileChoice.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TDecoderPage;
}
class TSession;

// The "VS1001K" page: decoder initialisation, sine test, volume and the MP3
// player.
class TDecoderPage final : public QWidget {
    Q_OBJECT

public:
    TDecoderPage(TSession& Session, TFileDialogs Dialogs, QWidget* Parent = nullptr);
    ~TDecoderPage() override;

    std::unique_ptr<Ui::TDecoderPage> ui;

    // True while no playback runs; the shell holds this page shown otherwise.
    // "Stop" sets it, and a playback ends at its next burst.
    bool Stopped = true;

signals:
    // "Playing..." when a playback starts, "Stop" when it ends.
    void StatusText(const QString& Text);

private:
    void ConnectControls();
    void InitDecoder();
    void SendVolume();
    void ShowLeftVolume();
    void ShowRightVolume();
    void PlayMp3();
    void ReadTimeToggled();
    void ResetReadTimeLabels();

    TSession& Session;
    TFileDialogs Dialogs;
};
