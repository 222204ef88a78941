// The player as the user runs it, measured: the player loop with the decoder
// model on the bench, window messages processed between bursts.
//   korvane_playback cpu FILE.mp3         paced to real time: CPU share of playback
//   korvane_playback memory FILE.mp3 MB [trace|vcd PATH]
//       unpaced: a file of MB megabytes made of FILE repeated; peak memory
//       before and after, with the trace ring recording or a VCD recording on
#include "capture/VcdWriter.h"
#include "decoder/DecoderControl.h"
#include "decoder/FileStreamSource.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

double CpuSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec + (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

QString RepeatedFile(const QString& Source, int Megabytes, const QTemporaryDir& Folder)
{
    QFile In(Source);
    if (!In.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Piece = In.readAll();
    const QString Path = Folder.filePath("big.mp3");
    QFile Out(Path);
    if (!Out.open(QIODevice::WriteOnly))
        return {};
    for (qint64 Written = 0; Written < qint64(Megabytes) << 20; Written += Piece.size())
        Out.write(Piece);
    return Path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const bool Cpu = Args.size() == 3 && Args[1] == "cpu";
    const bool Memory = Args.size() >= 4 && Args[1] == "memory";
    const bool Trace = Memory && Args.size() == 5 && Args[4] == "trace";
    const bool Vcd = Memory && Args.size() == 6 && Args[4] == "vcd";
    if (!Cpu && !Memory) {
        std::fprintf(stderr, "usage: korvane_playback cpu FILE.mp3 | memory FILE.mp3 MB [trace|vcd PATH]\n");
        return 2;
    }
    QTemporaryDir Folder;
    const QString Path = Memory ? RepeatedFile(Args[2], Args[3].toInt(), Folder) : Args[2];
    if (Path.isEmpty() || !QFile::exists(Path)) {
        std::fprintf(stderr, "korvane_playback: cannot read or make the MP3 file\n");
        return 2;
    }

    TSimulatedBench Sim;
    Sim.PageShown(TSimulatedBench::TDevice::Decoder);
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Session.SetMessagePump([] { QCoreApplication::processEvents(); });
    Vs1001Initialise(Session, TCrystal::Mhz24_576);
    Sim.Bench.SetPaced(Cpu);
    Sim.Bench.SetRecording(Trace);
    std::optional<TVcdFile> Recording;
    if (Vcd) {
        Recording.emplace(Args[5].toStdString());
        Sim.Bench.AttachTraceSink(&*Recording);
    }
    TFileStreamSource Source(QFile::encodeName(Path).toStdString());
    if (!Source.IsOpen()) {
        std::fprintf(stderr, "korvane_playback: %s\n", Source.ErrorText().c_str());
        return 2;
    }
    const long RssBefore = PeakRssKiB();
    const double CpuBefore = CpuSeconds();
    const auto WallBefore = std::chrono::steady_clock::now();
    const uint64_t BenchBefore = Sim.Bench.NowNs();
    TUnattendedPlayerHost Host(Session);
    PlayStream(Session, Source, Host);
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - WallBefore).count();
    const double CpuUsed = CpuSeconds() - CpuBefore;
    const double BenchSeconds = (Sim.Bench.NowNs() - BenchBefore) / 1e9;
    std::printf("file %.1f MB, bench time %.2f s, wall %.2f s, CPU %.2f s, CPU share %.0f %%\n",
        Source.Size() / 1048576.0, BenchSeconds, Wall, CpuUsed, 100 * CpuUsed / Wall);
    std::printf("%s: peak RSS before playback %ld KiB, after %ld KiB\n",
        Trace     ? "trace ring on"
            : Vcd ? "VCD recording on"
                  : "recording off",
        RssBefore, PeakRssKiB());
    if (Recording) {
        Sim.Bench.AttachTraceSink(nullptr);
        Recording->Finish();
        std::printf("VCD complete\n");
    }
    return 0;
}
