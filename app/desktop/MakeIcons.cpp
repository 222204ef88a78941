// Paints the program's icon at the sizes a desktop wants, for installation.
//   korvane_icons OUTPUT_FOLDER SIZE...
#include "KorvaneIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvane_icons OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    for (int I = 2; I < argc; ++I) {
        const int Size = std::atoi(argv[I]);
        const QString Folder = QStringLiteral("%1/%2").arg(QString::fromLocal8Bit(argv[1])).arg(Size);
        if (Size <= 0 || !QDir().mkpath(Folder) || !KorvaneIcon(Size).save(Folder + QStringLiteral("/korvane.png"))) {
            std::fprintf(stderr, "korvane_icons: cannot write the %s icon\n", argv[I]);
            return 1;
        }
    }
    return 0;
}
