#pragma once

#include <QString>

// Asks the desktop to open a text (a web address) with its default handler;
// the outcome is not looked at.
void SystemShellOpen(const QString& Text);

using TShellOpen = void (*)(const QString& Text);
