#include "HandlerEdge.h"

#include "DialogAnswers.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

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
