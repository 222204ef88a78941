#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void SystemShellOpen(const QString& Text)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(Text));
}
