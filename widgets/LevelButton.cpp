/*
 * Gives a push button an accessible interface that reports its text as a value and offers a press
 * action. The first TLevelButton made installs the factory, through which Qt then gets the
 * interface for such buttons.
 */
#include "LevelButton.h"

#include <QAccessibleWidget>
#include <QVariant>

namespace {

class TLevelButtonAccessible final : public QAccessibleWidget {
public:
    explicit TLevelButtonAccessible(TLevelButton* Button)
        : QAccessibleWidget(Button, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text Which) const override
    {
        // A plain button has its text read as its name; here the text is a level, so it is given
        // as the value.
        if (Which == QAccessible::Value)
            return Button()->text();
        return QAccessibleWidget::text(Which);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& Action) override
    {
        if (Action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(Action);
    }

private:
    TLevelButton* Button() const { return static_cast<TLevelButton*>(widget()); }
};

QAccessibleInterface* LevelButtonFactory(const QString& ClassName, QObject* Object)
{
    // Qt offers other classes to this factory too; nullptr leaves them to the other factories.
    if (ClassName == QLatin1String("TLevelButton"))
        return new TLevelButtonAccessible(static_cast<TLevelButton*>(Object));
    return nullptr;
}

} // namespace

TLevelButton::TLevelButton(QWidget* Parent)
    : QPushButton(Parent)
{
    // Qt keeps its factories for the whole process; ours goes in once.
    static const bool Installed = [] {
        QAccessible::installFactory(LevelButtonFactory);
        return true;
    }();
    (void)Installed;
}

void TLevelButton::TakeNameFromHint()
{
    // Takes the part before the first "|", or the whole hint without one: "Clock|Toggles the
    // clock" gives "Clock".
    setAccessibleName(property("hint").toString().section(QLatin1Char('|'), 0, 0));
}
