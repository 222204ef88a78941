#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Gives a handler each character typed into a control before the control
// sees it; the handler drops it by setting it to QChar(0). Keys that type no
// character (arrows, shortcuts) pass untouched.
class TKeyPressFilter final : public QObject {
public:
    using THandler = std::function<void(QObject* Sender, QChar& Key)>;
    TKeyPressFilter(QWidget* Control, THandler Handler);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    THandler Handler;
};

// Converts what is typed or pasted into a line edit to upper case.
void MakeUpperCase(class QLineEdit* Edit);
