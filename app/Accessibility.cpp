#include "Accessibility.h"

#include "Hints.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Controls whose text is their name: Qt reads it as it changes.
bool SpeaksItsOwnText(const QWidget* Control)
{
    return qobject_cast<const QLabel*>(Control) || qobject_cast<const QAbstractButton*>(Control)
        || qobject_cast<const QGroupBox*>(Control) || qobject_cast<const QMenuBar*>(Control)
        || qobject_cast<const QTabBar*>(Control);
}

// Qt's own parts of a compound control name themselves.
bool PartOfQt(const QWidget* Control)
{
    return Control->objectName().startsWith(QLatin1String("qt_"));
}

// Dialogs owned by Root, such as the file dialogs, name their own controls.
bool InsideOwnedDialog(const QWidget* Control, const QWidget* Root)
{
    for (const QWidget* W = Control; W && W != Root; W = W->parentWidget())
        if (qobject_cast<const QDialog*>(W))
            return true;
    return false;
}

QString ShortHint(const QWidget* Control)
{
    return HintOf(Control).section(QLatin1Char('|'), 0, 0);
}

// The label that names a control, as the form pairs them.
const QLabel* BuddyLabel(const QWidget* Control)
{
    for (const QObject* Sibling : Control->parentWidget()->children())
        if (const auto* Label = qobject_cast<const QLabel*>(Sibling); Label && Label->buddy() == Control)
            return Label;
    return nullptr;
}

// Qt names item views by their accessible name only, never by a buddy.
bool ReadsBuddies(const QWidget* Control)
{
    return !qobject_cast<const QAbstractItemView*>(Control);
}

// Parts of a list, a combo box or a scroll area are named by Qt or by their
// owner.
bool InsideQtCompound(const QWidget* Control, const QWidget* Root)
{
    for (const QWidget* W = Control->parentWidget(); W && W != Root; W = W->parentWidget())
        if (qobject_cast<const QComboBox*>(W)
            || (qobject_cast<const QAbstractScrollArea*>(W) && !qobject_cast<const QScrollArea*>(W)))
            return true;
    return false;
}

// A titled panel's caption, the title label along its top edge: the panel's
// own, or that of the panel it lies in.
QString PanelCaption(const QWidget* Control)
{
    for (const QWidget* W = Control; W; W = W->parentWidget())
        for (const QLabel* Label : W->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (Label->objectName().endsWith(QLatin1String("Title")))
                return Label->text();
    return {};
}

QString TabCaption(const QWidget* Control)
{
    const auto* Stack = qobject_cast<const QStackedWidget*>(Control->parentWidget());
    const auto* Pages = Stack ? qobject_cast<const QTabWidget*>(Stack->parentWidget()) : nullptr;
    const int Index = Pages ? Pages->indexOf(const_cast<QWidget*>(Control)) : -1;
    return Index >= 0 ? Pages->tabText(Index).remove(QLatin1Char('&')) : QString();
}

} // namespace

void AssignAccessibleNames(QWidget* Root)
{
    for (QWidget* Control : Root->findChildren<QWidget*>()) {
        if (!Control->accessibleName().isEmpty() || SpeaksItsOwnText(Control) || PartOfQt(Control)
            || InsideOwnedDialog(Control, Root) || InsideQtCompound(Control, Root))
            continue;
        // A menu's own interface does not read its title.
        if (const auto* Menu = qobject_cast<const QMenu*>(Control)) {
            Control->setAccessibleName(Menu->title().remove(QLatin1Char('&')));
            continue;
        }
        if (const QString Page = TabCaption(Control); !Page.isEmpty()) {
            Control->setAccessibleName(Page);
            continue;
        }
        if (const QString Hint = ShortHint(Control); !Hint.isEmpty()) {
            Control->setAccessibleName(Hint);
            continue;
        }
        // A buddy label names its control with whatever it shows now; where
        // Qt does not read buddies (lists), with the label's text.
        if (const QLabel* Label = BuddyLabel(Control)) {
            if (!ReadsBuddies(Control))
                Control->setAccessibleName(QString(Label->text()).remove(QLatin1Char('&')));
            continue;
        }
        Control->setAccessibleName(PanelCaption(Control));
    }
}
