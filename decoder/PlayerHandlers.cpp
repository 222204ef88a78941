// "VS1001K" page: the MP3 player, paced by the decoder's DREQ line.
#include "FileChoice.h"
#include "Main.h"
#include "ui_Main.h"

#include "decoder/DecoderTransactions.h"
#include "port/EngineHost.h"
#include "port/ParallelPortFunctions.h"

#include <QFile>

namespace {
constexpr qint64 ChunkSize = 8192;
constexpr int BurstSize = 32;
constexpr int ZerosAfterStream = 2048;
} // namespace

void TfrmMain::ReadDecodeTime(QString& Text)
{
    Text = QString::fromStdString(DecodeTimeText(Vs1001ReadRegister(Vs1001::DecodeTime)));
}

void TfrmMain::ReadStreamInfo(QString& Text)
{
    Text = QString::fromStdString(StreamInfoText(Vs1001ReadRegister(Vs1001::AuData)));
}

// The whole playback runs here. Between bursts it processes window messages,
// so Stop, the volume bars and even another playback run in between.
void TfrmMain::btnSendMP3Click()
{
    const QString Path = ChosenFile(
        dlgOpen, QStringLiteral("Open MP3 File"), QStringLiteral("MP3 File (*.mp3)"), QStringLiteral("mp3"));
    if (Path.isEmpty())
        return;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Path, File.errorString());

    ui->StatusBar1->showMessage(QStringLiteral("Playing..."));
    Stopped = false;
    // One buffer per playback, whatever the file's size.
    std::vector<char> Chunk(ChunkSize);
    do {
        const qint64 Count = File.read(Chunk.data(), ChunkSize);
        for (qint64 Burst = 0; Burst < Count; Burst += BurstSize) {
            if (Stopped)
                break;
            do
                ProcessPendingMessages();
            while (!GetPortBit(StatusPort, PinDataRequest) && !Stopped);
            for (qint64 I = Burst; I < std::min(Burst + BurstSize, Count); ++I)
                Vs1001StreamByte(static_cast<uint8_t>(Chunk[static_cast<size_t>(I)]));
        }
        if (ui->chkReadTime->isChecked()) {
            QString Text;
            ReadDecodeTime(Text);
            ui->Label12->setText(Text);
            ReadStreamInfo(Text);
            ui->Label13->setText(Text);
        }
    } while (File.pos() < File.size() && !Stopped);
    File.close();

    Vs1001WriteRegister(Vs1001::Mode, Vs1001::ModeReset, TWordForm::TwoBytes);
    for (int I = 0; I < ZerosAfterStream; ++I)
        Vs1001StreamByte(0);
    ui->StatusBar1->showMessage(QStringLiteral("Stop"));
    Stopped = true;
    ui->Label12->setText(QStringLiteral("0:00"));
    ui->Label13->setText(QStringLiteral("---"));
}

void TfrmMain::btnStopClick()
{
    Stopped = true;
}

void TfrmMain::chkReadTimeClick()
{
    if (ui->chkReadTime->isChecked())
        return;
    ui->Label12->setText(QStringLiteral("0:00"));
    ui->Label13->setText(QStringLiteral("---"));
}
