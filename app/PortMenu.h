#pragma once

#include <QString>

#include <functional>

class QMenu;

// The Port menu: the simulated bench and every port plugged now, listed
// afresh each time the menu opens, the one in use checked. Choosing another
// calls Chosen with the name --port takes.
void FillPortMenu(QMenu& Menu, const QString& Current, const std::function<void(const QString&)>& Chosen);

// The port chosen in the window last, for a start without --port (a program
// started from the desktop has no command line); empty when none was.
QString RememberedPort();
void RememberPort(const QString& Name);
