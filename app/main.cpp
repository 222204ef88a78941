#include "PortMenu.h"
#include "Program.h"

#include "port/StopSignals.h"
#include "widgets/HandlerEdge.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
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
    TCommandLine Line = ParseCommandLine(Arguments(argc, argv));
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
    // Without --port, the port chosen in the window last time.
    if (Line.Port.isEmpty())
        Line.Port = RememberedPort();
    // The port and the files are checked before Qt is up, so a wrong name or
    // an unwritable file is said without a display.
    std::optional<TProgram> Program(std::in_place, Line);
    if (!Program->Problem().isEmpty())
        return Fail(Program->Problem());
    if (!DisplayAvailable())
        return Fail(QStringLiteral("no display available: run it on a desktop, or set QT_QPA_PLATFORM=offscreen"));

    QApplication App(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(KORVANE_VERSION);
    for (;;) {
        const int Result = Program->Run();
        if (Program->PortChosen().isEmpty())
            return Result;
        // Again on the port chosen in the window; the files were completed.
        Line.Port = Program->PortChosen();
        Line.TracePath.clear();
        Line.SoundPath.clear();
        if (Line.Port != QLatin1String("sim"))
            Line.FlashImage.clear();
        Program.reset();
        Program.emplace(Line);
        if (!Program->Problem().isEmpty())
            return Fail(Program->Problem());
    }
}
