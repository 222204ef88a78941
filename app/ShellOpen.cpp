/*
 * Passes texts to a replaceable opener, with SystemShellOpen as the default.
 */
#include "ShellOpen.h"

namespace {
TShellOpen Installed = nullptr;
}

void InstallShellOpen(TShellOpen Open)
{
    Installed = Open;
}

void ShellOpen(const QString& Text)
{
    (Installed ? Installed : &SystemShellOpen)(Text);
}
