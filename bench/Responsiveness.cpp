// How long the window stops answering while it works: the longest gap
// between two turns of the event loop while the "Nokia" page transfers
// frames and while the "VS1001K" page plays a file (the stream, then its
// end), on the bench as the
// program runs it (paced to the wall clock, sound to the speakers if any).
//   korvane_responsiveness FILE.mp3
#include "LiveBench.h"
#include "Main.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"

#include "decoder/page/DecoderPage.h"
#include "lcd/page/LcdPage.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "widgets/DialogAnswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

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

    std::printf("longest event-loop gap: %.1f ms while transferring %d LCD frames\n", LcdGapMs, Frames);
    std::printf("while playing %s: longest gap %.1f ms while streaming; %.1f ms for the end (the\n"
                "reset and 2048 zeros, sent without a pause between)\n",
        argv[1], Meter.LongestBeforeLastMs(), Meter.LastGapMs());
    return 0;
}
