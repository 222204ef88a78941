/*
 * Lets a handler see typed characters before a control does, by way of an event filter, and
 * separately keeps a line edit in upper case.
 */
#include "KeyPressFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

TKeyPressFilter::TKeyPressFilter(QWidget* Control, THandler Handler)
    : QObject(Control)
    , Handler(std::move(Handler))
{
    // The control is also the filter's parent and deletes it, so callers need not keep it.
    Control->installEventFilter(this);
}

bool TKeyPressFilter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* Press = static_cast<QKeyEvent*>(Event);
    const QString Text = Press->text();
    const bool Backspace = Press->key() == Qt::Key_Backspace;
    if (!Backspace && (Text.size() != 1 || !Text[0].isPrint()))
        return false;
    QChar Key = Backspace ? QChar(0x08) : Text[0];
    Handler(Watched, Key);
    // True stops the event. Only a null Key has an effect; another character put there is not
    // passed on.
    return Key.isNull();
}

void MakeUpperCase(QLineEdit* Edit)
{
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString& Text) {
        const QString Upper = Text.toUpper();
        if (Upper == Text)
            return;
        const int Cursor = Edit->cursorPosition();
        // setText moves the cursor to the end, hence the saved position, and does not emit
        // textEdited, so this handler is not called again.
        Edit->setText(Upper);
        Edit->setCursorPosition(Cursor);
    });
}
