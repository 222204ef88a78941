#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// A hint is "short|long" or a text without "|". The long part goes to the
// status line; where the control shows tool tips, the short part is its tip.
void SetHint(QWidget* Control, const QString& Hint, bool ShowTip);
QString HintOf(const QWidget* Control);
QString LongHint(const QString& Hint);
QString ShortHint(const QString& Hint);

// Tracks the application's current hint: the hint of the control under the
// pointer or of its nearest enclosing control that has one, else empty; calls
// the handler whenever it changes.
class THintWatcher final : public QObject {
public:
    using THandler = std::function<void(const QString& Hint)>;
    THintWatcher(QObject* Parent, THandler Handler);
    QString CurrentHint() const { return Current; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PointerOn(const QWidget* Control);

    THandler Handler;
    QString Current;
};
