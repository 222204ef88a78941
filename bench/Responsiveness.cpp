// How long the window stops answering while it works: the longest gap
// between two turns of the event loop while the "Nokia" page transfers
// frames, while the "VS1001K" page plays a file (the stream, then its end)
// and while the "Flash" page writes 1 MiB, on the bench as the program runs
// it (paced to the wall clock, sound to the speakers if any).
//   korvane_responsiveness FILE.mp3
#include "LiveBench.h"
#include "Main.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"

#include "decoder/page/DecoderPage.h"
#include "flash/page/FlashPage.h"
#include "lcd/page/LcdPage.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "widgets/DialogAnswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// A zero-interval timer fires on every turn of the event loop, the main one
// or the player's own between bursts; the longest time between two firings
// is how long the window could not answer.
class TGapMeter {
public:
    TGapMeter()
    {
        QObject::connect(&Turn, &QTimer::timeout, [this] {
            LongestBeforeLast = Longest;
            LastGap = Clock.nsecsElapsed() - Last;
            Longest = std::max(Longest, LastGap);
            Last = Clock.nsecsElapsed();
        });
    }
    void Start()
    {
        Clock.start();
        Last = Longest = LongestBeforeLast = LastGap = 0;
        Turn.start(0);
    }
    void Stop() { Turn.stop(); }
    double LongestMs() const { return double(Longest) / 1e6; }
    // The work's last stretch, up to the turn after it ended, and the longest
    // gap before that.
    double LastGapMs() const { return double(LastGap) / 1e6; }
    double LongestBeforeLastMs() const { return double(LongestBeforeLast) / 1e6; }

private:
    QTimer Turn;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    qint64 LongestBeforeLast = 0;
    qint64 LastGap = 0;
};

// Runs Action from the event loop, as a click would, and returns once the
// loop has turned again after it.
void RunFromEventLoop(const std::function<void()>& Action)
{
    QTimer::singleShot(0, [&] {
        Action();
        QCoreApplication::processEvents();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
}

// Turns the event loop until the Flash page's work, and what it began in
// turn, has ended.
void WaitForTheFlashPage(const TFlashPage& Page)
{
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (!Page.Busy())
            Loop.quit();
    });
    Poll.start(20);
    Loop.exec();
}

// A megabyte of noise in a file, for the page to open.
QString NoiseFile(const QTemporaryDir& Folder)
{
    const QString Path = Folder.filePath(QStringLiteral("noise.bin"));
    QByteArray Bytes(1 << 20, 0);
    std::mt19937 Generator(1);
    for (char& Byte : Bytes)
        Byte = static_cast<char>(Generator());
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        return {};
    return Path;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_responsiveness FILE.mp3\n");
        return 2;
    }
    TSimulatedBench Sim;
    TLiveBench Live(Sim, nullptr, nullptr);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    TfrmMain Main(Session, &Sim);
    Main.show();
    TGapMeter Meter;

    constexpr int Frames = 40;
    Main.ui->PageControl1->setCurrentWidget(Main.LcdPage);
    Main.LcdPage->ui->Button1->click();
    Meter.Start();
    RunFromEventLoop([&] {
        for (int I = 0; I < Frames; ++I) {
            Main.LcdPage->ui->Button9->click();
            QCoreApplication::processEvents();
        }
    });
    Meter.Stop();
    const double LcdGapMs = Meter.LongestMs();

    Main.ui->PageControl1->setCurrentWidget(Main.DecoderPage);
    Main.DecoderPage->ui->btnInitVS1010->click();
    TDialogAnswers Answers;
    Answers.SetNextFile(QString::fromLocal8Bit(argv[1]));
    Meter.Start();
    RunFromEventLoop([&] { Main.DecoderPage->ui->btnSendMP3->click(); });
    Meter.Stop();

    const double PlayGapMs = Meter.LongestBeforeLastMs();
    const double PlayEndMs = Meter.LastGapMs();

    QTemporaryDir Folder;
    Main.ui->PageControl1->setCurrentWidget(Main.FlashPage);
    Main.FlashPage->btnDetect->click();
    WaitForTheFlashPage(*Main.FlashPage);
    Answers.SetNextFile(NoiseFile(Folder));
    Main.FlashPage->btnOpen->click();
    QElapsedTimer FlashClock;
    FlashClock.start();
    Meter.Start();
    RunFromEventLoop([&] {
        Main.FlashPage->btnWrite->click();
        WaitForTheFlashPage(*Main.FlashPage);
    });
    Meter.Stop();
    const bool Written
        = std::equal(Sim.Flash.Memory().begin(), Sim.Flash.Memory().end(), Main.FlashPage->Buffer().begin());

    std::printf("longest event-loop gap: %.1f ms while transferring %d LCD frames\n", LcdGapMs, Frames);
    std::printf("while playing %s: longest gap %.1f ms while streaming; %.1f ms for the end (the\n"
                "reset and 2048 zeros, sent without a pause between)\n",
        argv[1], PlayGapMs, PlayEndMs);
    std::printf("longest gap %.1f ms while the Flash page wrote 1 MiB (read, planned, programmed: %.1f s%s)\n",
        Meter.LongestMs(), FlashClock.elapsed() / 1000.0, Written ? "" : "; the chip does NOT hold it");
    return Written ? 0 : 1;
}
