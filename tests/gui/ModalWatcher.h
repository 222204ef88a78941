#pragma once

#include <QApplication>
#include <QMessageBox>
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
            if (!Box)
                return;
            Seen.push_back({Box->windowTitle(), Box->text(), this->WindowVisible()});
            Box->done(QMessageBox::Ok);
        });
        Timer.start(5);
    }

    std::vector<TSeen> Seen;

private:
    std::function<bool()> WindowVisible;
    QTimer Timer;
};
