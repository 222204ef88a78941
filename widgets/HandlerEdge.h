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

namespace HandlerEdgeDetail {
// The handler called without the arguments it does not take.
template <typename THandler, typename... TDropped> void CallDropping(const THandler& Handler, TDropped&&...)
{
    Handler();
}
} // namespace HandlerEdgeDetail

// Wraps a handler so that an error it raises ends that handler and is shown in
// the error box; the window stays usable. Signal arguments the handler does
// not take are dropped.
template <typename THandler> auto HandlerEdge(QWidget* Parent, THandler Handler)
{
    // Callable with the arguments the handler takes, or with any it drops,
    // and no others: Qt asks which before it connects.
    return [Parent, Handler = std::move(Handler)](auto&&... Args) -> void
               requires std::is_invocable_v<const THandler&, decltype(Args)...> || std::is_invocable_v<const THandler&>
    {
        try {
            if constexpr (std::is_invocable_v<const THandler&, decltype(Args)...>)
                Handler(std::forward<decltype(Args)>(Args)...);
            else
                HandlerEdgeDetail::CallDropping(Handler, std::forward<decltype(Args)>(Args)...);
        } catch (const std::exception& Error) {
            ShowErrorBox(Parent, QString::fromLocal8Bit(Error.what()));
        }
    };
}
