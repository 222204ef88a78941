/*
 * Hands Text to the Windows shell for its default action.
 */
#include "../ShellOpen.h"

#include <windows.h>

void SystemShellOpen(const QString& Text)
{
    ShellExecuteA(nullptr, nullptr, Text.toLocal8Bit().constData(), nullptr, nullptr, SW_SHOWNORMAL);
}
