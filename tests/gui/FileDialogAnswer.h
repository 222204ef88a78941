#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers the next file dialog that opens: picks Path and accepts it, or
// cancels when Path is empty. Keeps the dialog's title and filter as shown.
class TFileDialogAnswer {
public:
    explicit TFileDialogAnswer(QString Path, std::function<void()> AfterAccept = {})
    {
        QObject::connect(&Timer, &QTimer::timeout, [this, Path, AfterAccept] {
            QFileDialog* Dialog = nullptr;
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* Candidate = qobject_cast<QFileDialog*>(Window); Candidate && Candidate->isVisible())
                    Dialog = Candidate;
            // Answer only on the second sighting: by then the dialog's own
            // event loop runs, and closing it ends that loop.
            if (!Dialog || Dialog != Seen) {
                Seen = Dialog;
                return;
            }
            Timer.stop();
            Title = Dialog->windowTitle();
            Filters = Dialog->nameFilters();
            if (Path.isEmpty()) {
                Dialog->reject();
                return;
            }
            // A focused name field would ignore the choice made here.
            if (QWidget* Focus = Dialog->focusWidget())
                Focus->clearFocus();
            Dialog->setDirectory(QFileInfo(Path).absolutePath());
            Dialog->selectFile(QFileInfo(Path).fileName());
            static_cast<QDialog*>(Dialog)->accept(); // QFileDialog hides its own accept()
            if (AfterAccept)
                AfterAccept();
        });
        Timer.start(5);
    }

    QString Title;
    QStringList Filters;

private:
    QTimer Timer;
    QPointer<QFileDialog> Seen;
};
