#include "TabOrder.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace {

// The page's direct child that holds Control: its panel.
const QWidget* PanelOf(const QWidget* Control, const QWidget* Page)
{
    const QWidget* Panel = Control;
    while (Panel->parentWidget() && Panel->parentWidget() != Page)
        Panel = Panel->parentWidget();
    return Panel;
}

bool TakesTab(const QWidget* Control, const QWidget* Page)
{
    if (!(Control->focusPolicy() & Qt::TabFocus) || Control->isHidden())
        return false;
    // The parts of compound controls take focus through their owner.
    for (const QWidget* W = Control->parentWidget(); W && W != Page; W = W->parentWidget())
        if (qobject_cast<const QComboBox*>(W) || W->focusProxy())
            return false;
    return true;
}

} // namespace

void OrderTabsByPanels(QWidget* Page)
{
    // The form's own bars are moved by the user: they take the keyboard too.
    for (QScrollBar* Bar : Page->findChildren<QScrollBar*>())
        if (!qobject_cast<QAbstractScrollArea*>(Bar->parentWidget())
            && !qobject_cast<QAbstractScrollArea*>(Bar->parentWidget() ? Bar->parentWidget()->parentWidget() : nullptr))
            Bar->setFocusPolicy(Qt::StrongFocus);
    QList<QWidget*> Controls;
    for (QWidget* Control : Page->findChildren<QWidget*>())
        if (TakesTab(Control, Page))
            Controls << Control;
    const auto Key = [Page](const QWidget* Control) {
        // A radio button's row is its group's.
        const QWidget* Row
            = qobject_cast<const QGroupBox*>(Control->parentWidget()) ? Control->parentWidget() : Control;
        const QPoint RowAt = Row->mapTo(Page, QPoint(0, 0));
        const QPoint At = Control->mapTo(Page, QPoint(0, 0));
        return std::tuple(PanelOf(Control, Page)->x(), RowAt.y(), RowAt.x(), At.y(), At.x());
    };
    std::stable_sort(
        Controls.begin(), Controls.end(), [&Key](const QWidget* A, const QWidget* B) { return Key(A) < Key(B); });
    for (qsizetype I = 1; I < Controls.size(); ++I)
        QWidget::setTabOrder(Controls[I - 1], Controls[I]);
}
