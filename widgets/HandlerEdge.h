#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

inline const char* const ApplicationTitle = "Korvane2";

// A plain message box with an OK button and the application title; a detail,
// if any, behind its "Show Details..." button.
void ShowMessage(QWidget* Parent, const QString& Text, const QString& Detail = {});
// The application's error box, for an error raised inside a handler.
void ShowErrorBox(QWidget* Parent, const QString& Text);

// A question with OK and Cancel; whether the user chose OK.
bool AskToGoOn(QWidget* Parent, const QString& Text);
// A line of text asked for, starting as Default; empty when cancelled.
std::optional<QString> AskText(QWidget* Parent, const QString& Label, const QString& Default);

// Whether a handler takes these arguments, or none (dropping them).
template <typename THandler, typename... TArgs>
concept CTakesOrDrops = std::is_invocable_v<const THandler&, TArgs...> || std::is_invocable_v<const THandler&>;

// A handler wrapped so that an error it raises ends that handler and is
// shown in the error box; the window stays usable. Signal arguments the
// handler does not take are dropped. Callable with the arguments the handler
// takes, or with any it drops, and no others: Qt asks which before it
// connects.
template <typename THandler> class THandlerEdge {
public:
    THandlerEdge(QWidget* Parent, THandler Handler)
        : Parent(Parent)
        , Handler(std::move(Handler))
    {
    }

    template <typename... TArgs>
    requires CTakesOrDrops<THandler, TArgs...>
    void operator()(TArgs&&... Args) const
    {
        try {
            if constexpr (std::is_invocable_v<const THandler&, TArgs...>)
                Handler(std::forward<TArgs>(Args)...);
            else
                Handler();
        } catch (const std::exception& Error) {
            ShowErrorBox(Parent, QString::fromLocal8Bit(Error.what()));
        }
    }

private:
    QWidget* Parent;
    THandler Handler;
};

template <typename THandler> THandlerEdge<THandler> HandlerEdge(QWidget* Parent, THandler Handler)
{
    return {Parent, std::move(Handler)};
}
