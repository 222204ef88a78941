#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Answers every message box that opens while it lives, and keeps what each
// one said and whether the main window was already showing.
class TModalWatcher {
public:
    struct TSeen {
        QString Title;
        QString Text;
        bool WindowVisible;
    };

    explicit TModalWatcher(std::function<bool()> WindowVisible = [] { return false; })
        : WindowVisible(std::move(WindowVisible))
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Answer only on the second sighting, once the box's loop runs.
            if (!Box || Box != Pending) {
                Pending = Box;
                return;
            }
            Pending = nullptr;
            Seen.push_back({Box->windowTitle(), Box->text(), this->WindowVisible()});
            // A question (overwrite this file?) is answered yes.
            if (QAbstractButton* Yes = Box->button(QMessageBox::Yes))
                Yes->click();
            else
                Box->done(QMessageBox::Ok);
        });
        Timer.start(5);
    }

    std::vector<TSeen> Seen;

private:
    std::function<bool()> WindowVisible;
    QTimer Timer;
    QPointer<QMessageBox> Pending;
};
