#pragma once

#include <QObject>

#include <functional>

class QTabWidget;

// QTabWidget has no veto on a page change: this asks the window before a user
// action on the tab bar may change the page, and swallows it when refused.
class TPageGuard final : public QObject {
public:
    // Changing(From, To) returns whether the change is allowed.
    using TChanging = std::function<bool(int From, int To)>;
    TPageGuard(QTabWidget* Pages, TChanging Changing);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool Refuses(int To) const;
    int TargetOfKey(const QEvent* Event) const;

    QTabWidget* Pages;
    TChanging Changing;
};
