#include "HandlerEdge.h"

#include <QMessageBox>

namespace {

void ShowBox(QWidget* Parent, QMessageBox::Icon Icon, const QString& Text)
{
    QMessageBox Box(Icon, ApplicationTitle, Text, QMessageBox::Ok, Parent);
    Box.exec();
}

} // namespace

void ShowMessage(QWidget* Parent, const QString& Text)
{
    ShowBox(Parent, QMessageBox::NoIcon, Text);
}

void ShowErrorBox(QWidget* Parent, const QString& Text)
{
    ShowBox(Parent, QMessageBox::Critical, Text);
}
