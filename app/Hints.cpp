#include "Hints.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* HintProperty = "hint";
}

QString HintOf(const QWidget* Control)
{
    return Control->property(HintProperty).toString();
}

QString LongHint(const QString& Hint)
{
    const auto Bar = Hint.indexOf(QLatin1Char('|'));
    return Bar < 0 ? Hint : Hint.mid(Bar + 1);
}

THintWatcher::THintWatcher(QObject* Parent, THandler Handler)
    : QObject(Parent)
    , Handler(std::move(Handler))
{
}

void THintWatcher::PointerOn(const QWidget* Control)
{
    QString Hint;
    for (; Control; Control = Control->parentWidget()) {
        Hint = HintOf(Control);
        if (!Hint.isEmpty() || Control->isWindow())
            break;
    }
    if (Hint == Current)
        return;
    Current = Hint;
    Handler(Current);
}

bool THintWatcher::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched->isWidgetType()) {
        auto* Control = static_cast<QWidget*>(Watched);
        // Leaving a child puts the pointer on its parent, where no Enter
        // follows; a sibling's Enter, which does follow, corrects it.
        if (Event->type() == QEvent::Enter)
            PointerOn(Control);
        else if (Event->type() == QEvent::Leave)
            PointerOn(Control->isWindow() ? nullptr : Control->parentWidget());
    }
    return QObject::eventFilter(Watched, Event);
}
