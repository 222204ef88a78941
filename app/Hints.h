#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// A hint is "short|long" or a text without "|", kept in the control's "hint"
// property; the long part goes to the status line (the tool tip, where the
// control shows one, is set on the form).
QString HintOf(const QWidget* Control);
QString LongHint(const QString& Hint);

// Tracks the application's current hint: the hint of the control under the
// pointer or of its nearest enclosing control that has one, else empty; calls
// the handler whenever it changes.
class THintWatcher final : public QObject {
public:
    using THandler = std::function<void(const QString& Hint)>;
    THintWatcher(QObject* Parent, THandler Handler);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PointerOn(const QWidget* Control);

    THandler Handler;
    QString Current;
};
