#pragma once
// Message boxes. Every box of the program goes through here, so that tests
// (and the headless tools) can answer or record them instead of a person.
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace platform {

enum class BoxKind { Information, Warning, Error, Confirmation, Retry };
enum class BoxAnswer { Ok, Yes, No };

struct BoxRequest {
  BoxKind kind;
  QString caption;
  QString text;
};

using BoxHandler = std::function<BoxAnswer(const BoxRequest &)>;

// Replaces the on-screen boxes; returns the previous handler. An empty
// handler restores the real boxes.
BoxHandler SetBoxHandler(BoxHandler handler);

// The caption of boxes shown without one; unset, the application's name.
void SetDefaultCaption(const QString &caption);

void ShowMessage(const QString &text, const QString &caption = QString());
void ShowWarning(const QString &text, const QString &caption = QString());
void ShowError(const QString &text, const QString &caption = QString());
// Yes/No question; true for Yes.
bool Confirm(const QString &text, const QString &caption);
// A failure that may pass, with the buttons "重试" and "取消"; true for
// "重试" (a handler answers Yes).
bool AskRetry(const QString &text, const QString &caption = QString());
// A question whose two buttons say what they do ("打印", "取消"): true for
// the first (a handler answers it as Yes); Esc takes the second.
bool Ask(const QString &text, const QString &caption, const QString &yesText,
         const QString &noText);
// The standard error box for a failure no handler caught.
void ShowException(const std::exception &e);

// A value as a message quotes it: between “ and ”, on one line, cut to
// about 40 characters (a pasted page of text must not become the message).
QString QuoteForMessage(const QString &value);

// Runs an action the way the message loop runs a handler: a failure ends the
// action and is shown in the standard error box; the program goes on.
void RunGuarded(const std::function<void()> &action);

}  // namespace platform
