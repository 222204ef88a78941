#include "Main.h"
#include "BenchWindow.h"
#include "FormAbout.h"
#include "FormSchematic.h"
#include "LiveBench.h"
#include "PortOption.h"
#include "StopOnSignal.h"
#include "VersionInfo.h"
#include "WindowPlacement.h"

#include "port/Session.h"
#include "port/StopSignals.h"
#include "sim/SimulatedBench.h"
#include "sim/VcdWriter.h"
#include "sim/WavFileSink.h"
#include "widgets/HandlerEdge.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList List;
    for (int I = 0; I < argc; ++I)
        List << QString::fromLocal8Bit(argv[I]);
    return List;
}

// Without a display Qt would abort; say so plainly instead.
bool DisplayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

int Fail(const QString& Text)
{
    std::fprintf(stderr, "korvane: %s\n", qPrintable(Text));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    CatchStopSignals();
    const TCommandLine Line = ParseCommandLine(Arguments(argc, argv));
    if (!Line.Error.isEmpty())
        return Fail(Line.Error + QStringLiteral(" (see --help)"));
    if (Line.Help) {
        std::fputs(qPrintable(CommandLineHelp()), stdout);
        return 0;
    }
    if (Line.Version) {
        std::printf("Korvane %s\n", KORVANE_VERSION);
        return 0;
    }

    TSimulatedBench Sim;
    QString Problem;
    TPortChoice Port = ChoosePort(Line.Port, Problem);
    if (!Port.Found())
        return Fail(Problem);
    // Both files are checked before the window opens, and left as they were
    // unless the run completes them.
    std::optional<TVcdFile> Trace;
    std::optional<TWavFileSink> SoundFile;
    try {
        if (!Line.TracePath.isEmpty()) {
            if (!Port.IsBench)
                return Fail(QStringLiteral("--trace records the simulated bench; use it with --port sim"));
            Trace.emplace(QFile::encodeName(Line.TracePath).toStdString(), StopSignalled);
        }
        if (!Line.SoundPath.isEmpty()) {
            if (!Port.IsBench)
                return Fail(QStringLiteral("--sound-file records the simulated bench; use it with --port sim"));
            SoundFile.emplace(QFile::encodeName(Line.SoundPath).toStdString(), StopSignalled);
        }
    } catch (const std::exception& Error) {
        return Fail(QString::fromLocal8Bit(Error.what()));
    }
    if (!DisplayAvailable())
        return Fail(QStringLiteral("no display available: run it on a desktop, or set QT_QPA_PLATFORM=offscreen"));

    QApplication App(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(KORVANE_VERSION);
    TStopOnSignal StopOnSignal;

    std::optional<TLiveBench> LiveBench;
    if (Port.IsBench)
        LiveBench.emplace(Sim, Trace ? &*Trace : nullptr, SoundFile ? &*SoundFile : nullptr);
    const auto Session = Port.IsBench ? std::make_unique<TSession>(Sim.Bench, Sim.Bench.Clock())
                                      : std::make_unique<TSession>(std::move(Port.SystemPort));
    Session->SetPortReads(*PortReadsNamed(Line.PortReads.toStdString()));

    int Result = 0;
    {
        TfrmMain Main(*Session, Port.IsBench ? &Sim : nullptr);
        TfrmAbout About(SystemVersionApi());
        TfrmSchematic Schematic;
        Main.AttachDialogs(&About, &Schematic);
        std::optional<TfrmBench> BenchWindow;
        if (Port.IsBench) {
            BenchWindow.emplace(Sim, *Session);
            Main.AttachBenchWindow(&*BenchWindow);
        }
        Main.show();
        if (BenchWindow) {
            BenchWindow->show();
            PlaceMainAndBench(Main, *BenchWindow);
        }
        Result = StopSignalled() ? 0 : App.exec();
    }
    LiveBench.reset();
    try {
        if (Trace)
            Trace->Finish();
        if (SoundFile)
            SoundFile->Finish();
    } catch (const std::exception& Error) {
        return Fail(QString::fromLocal8Bit(Error.what()));
    }
    if (SoundFile && SoundFile->IsFull())
        std::fprintf(
            stderr, "korvane: the sound file %s holds only the first 4 GiB of sound\n", qPrintable(Line.SoundPath));
    return Result;
}
