#include "StopOnSignal.h"

#include "Main.h"

#include "port/StopSignals.h"

#include <QApplication>
#include <QDialog>

TStopOnSignal::TStopOnSignal(int PollMs)
{
    connect(&Poll, &QTimer::timeout, this, [this] {
        if (StopSignalled() && !Stopping)
            Stop();
    });
    Poll.start(PollMs);
}

void TStopOnSignal::Stop()
{
    Stopping = true;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Main = qobject_cast<TfrmMain*>(Window))
            Main->StopForSignal();
    // A message box or dialog runs a loop of its own; ending it lets the code
    // that opened it carry on to its end.
    for (int Open = 0; Open < 16; ++Open) {
        auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!Dialog)
            break;
        Dialog->reject();
    }
    QCoreApplication::quit();
}
