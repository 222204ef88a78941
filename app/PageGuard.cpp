#include "PageGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

TPageGuard::TPageGuard(QTabWidget* Pages, TChanging Changing)
    : QObject(Pages)
    , Pages(Pages)
    , Changing(std::move(Changing))
{
    Pages->tabBar()->installEventFilter(this);
    Pages->installEventFilter(this);
}

bool TPageGuard::Refuses(int To) const
{
    const int From = Pages->currentIndex();
    return To >= 0 && To != From && !Changing(From, To);
}

// The page a key would select: arrows on the tab bar, Ctrl+Tab and
// Ctrl+PgUp/PgDown anywhere on the pages. -1 when the key selects none.
int TPageGuard::TargetOfKey(const QEvent* Event) const
{
    const auto* Key = static_cast<const QKeyEvent*>(Event);
    const int Count = Pages->count();
    const int Current = Pages->currentIndex();
    const bool Control = Key->modifiers() & Qt::ControlModifier;
    switch (Key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_PageDown:
        return Control ? (Current + 1) % Count : -1;
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
        return Control ? (Current + Count - 1) % Count : -1;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return Current > 0 ? Current - 1 : -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return Current + 1 < Count ? Current + 1 : -1;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return Count - 1;
    default:
        return -1;
    }
}

// The pages are reached only for the input events looked at: the filter also
// sees the events of the tab widget's own destruction, when it is a
// QTabWidget no more.
bool TPageGuard::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (Watched == Pages->tabBar())
            return Refuses(Pages->tabBar()->tabAt(static_cast<QMouseEvent*>(Event)->position().toPoint()));
        break;
    case QEvent::Wheel:
        // Any wheel step on the tab bar may move the page.
        if (Watched == Pages->tabBar())
            return Refuses(Pages->currentIndex() == 0 ? 1 : 0);
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const int Target = TargetOfKey(Event);
        const bool ArrowKeyElsewhere
            = Watched != Pages->tabBar() && !(static_cast<QKeyEvent*>(Event)->modifiers() & Qt::ControlModifier);
        if (Target >= 0 && !ArrowKeyElsewhere && Refuses(Target)) {
            Event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
