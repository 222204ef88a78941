/*
 * Shows the application's message boxes and prompts or, while TDialogAnswers::Current() gives an
 * object, records each one there and opens no window. ShowMessage and ShowErrorBox both end in
 * ShowBox; AskToGoOn and AskText make the same check themselves, since they also need an answer
 * back.
 */
#include "HandlerEdge.h"

#include "DialogAnswers.h"

#include <QApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// A main window that exists but is hidden does not count.
bool MainWindowShowing()
{
    for (const QWidget* Window : QApplication::topLevelWidgets())
        if (qobject_cast<const QMainWindow*>(Window) && Window->isVisible())
            return true;
    return false;
}

void ShowBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Text, const QString& Detail = {})
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->RecordBox({QString::fromLatin1(ApplicationTitle), Text, MainWindowShowing(), Detail});
        return;
    }
    QMessageBox Box(Icon, ApplicationTitle, Text, QMessageBox::Ok, Parent);
    Box.setDetailedText(Detail);
    Box.exec();
}

} // namespace

void ShowMessage(QWidget* Parent, const QString& Text, const QString& Detail)
{
    ShowBox(Parent, QMessageBox::NoIcon, Text, Detail);
}

void ShowErrorBox(QWidget* Parent, const QString& Text)
{
    ShowBox(Parent, QMessageBox::Critical, Text);
}

bool AskToGoOn(QWidget* Parent, const QString& Text)
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->RecordBox({QString::fromLatin1(ApplicationTitle), Text, MainWindowShowing(), {}});
        return Answers->TakeNextGoOn();
    }
    QMessageBox Box(QMessageBox::Question, ApplicationTitle, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
    // Enter pressed without thinking must not go on, so Cancel is the default.
    Box.setDefaultButton(QMessageBox::Cancel);
    return Box.exec() == QMessageBox::Ok;
}

std::optional<QString> AskText(QWidget* Parent, const QString& Label, const QString& Default)
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->RecordBox({QString::fromLatin1(ApplicationTitle), Label, MainWindowShowing(), {}});
        // A null string stands for a cancelled prompt; an empty one that is not null is a real
        // answer and is returned as such.
        const QString Answer = Answers->TakeNextText(Default);
        return Answer.isNull() ? std::nullopt : std::optional<QString>(Answer);
    }
    bool Ok = false;
    const QString Answer
        = QInputDialog::getText(Parent, QString::fromLatin1(ApplicationTitle), Label, QLineEdit::Normal, Default, &Ok);
    // Ok, not the text, tells a cancelled prompt from an empty line that was accepted.
    return Ok ? std::optional<QString>(Answer) : std::nullopt;
}
