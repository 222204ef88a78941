#include "Accessibility.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QString WithoutMnemonics(QString Text)
{
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(QLatin1Char('&'));
    Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return Text;
}

QString TabCaption(const QWidget* Control)
{
    const auto* Stack = qobject_cast<const QStackedWidget*>(Control->parentWidget());
    const auto* Pages = Stack ? qobject_cast<const QTabWidget*>(Stack->parentWidget()) : nullptr;
    const int Index = Pages ? Pages->indexOf(const_cast<QWidget*>(Control)) : -1;
    return Index >= 0 ? Pages->tabText(Index) : QString();
}

QString Caption(const QWidget* Control)
{
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control))
        return Button->text();
    if (const auto* Group = qobject_cast<const QGroupBox*>(Control))
        return Group->title();
    if (const auto* Label = qobject_cast<const QLabel*>(Control))
        return Label->text();
    if (const auto* Menu = qobject_cast<const QMenu*>(Control))
        return Menu->title();
    return TabCaption(Control);
}

// Dialogs owned by Root, such as the file dialogs, name their own controls.
bool InsideOwnedDialog(const QWidget* Control, const QWidget* Root)
{
    for (const QWidget* W = Control; W && W != Root; W = W->parentWidget())
        if (qobject_cast<const QDialog*>(W))
            return true;
    return false;
}

} // namespace

void AssignAccessibleNames(QWidget* Root)
{
    const QList<QWidget*> Controls = Root->findChildren<QWidget*>();
    QHash<const QWidget*, QString> BuddyText;
    for (const QWidget* Control : Controls)
        if (const auto* Label = qobject_cast<const QLabel*>(Control); Label && Label->buddy())
            BuddyText.insert(Label->buddy(), Label->text());

    for (QWidget* Control : Controls) {
        if (!Control->accessibleName().isEmpty() || InsideOwnedDialog(Control, Root))
            continue;
        QString Name = WithoutMnemonics(Caption(Control));
        if (Name.isEmpty())
            Name = WithoutMnemonics(BuddyText.value(Control));
        if (Name.isEmpty())
            Name = Control->objectName();
        Control->setAccessibleName(Name);
    }
}
