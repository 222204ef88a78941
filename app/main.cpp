#include "Program.h"

#include "port/StopSignals.h"
#include "widgets/HandlerEdge.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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
    TProgram Program(Line);
    if (!Program.Problem().isEmpty())
        return Fail(Program.Problem());
    if (!DisplayAvailable())
        return Fail(QStringLiteral("no display available: run it on a desktop, or set QT_QPA_PLATFORM=offscreen"));

    QApplication App(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationVersion(KORVANE_VERSION);
    return Program.Run();
}
