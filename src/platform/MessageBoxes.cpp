/*
 * Routes message boxes through one function, Show. Show fills in the caption, then either passes a
 * BoxRequest to an installed handler or shows a modal QMessageBox over the active window, mapping
 * the pressed button to a BoxAnswer. The handler and the default caption are function-local
 * statics shared by all callers. Ask builds its own box with caller-named buttons but consults the
 * same handler first.
 */
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/Exception.h"

namespace platform {

namespace {
BoxHandler &Handler() {
  // Created on first use; an empty std::function means no handler, so real boxes are shown.
  static BoxHandler handler;
  return handler;
}

QString &OwnCaption() {
  static QString caption;
  return caption;
}

// Order of choice: a caption set by SetDefaultCaption, then the application's display name, then a
// fixed name.
QString DefaultCaption() {
  if (!OwnCaption().isEmpty()) return OwnCaption();
  QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("Tarvel标签打印") : name;
}

BoxAnswer Show(BoxKind kind, const QString &text, const QString &caption) {
  BoxRequest request{kind, caption.isEmpty() ? DefaultCaption() : caption, text};
  // A handler's answer is returned as it is, whatever the box kind.
  if (Handler()) return Handler()(request);
  QWidget *parent = QApplication::activeWindow();
  switch (kind) {
    case BoxKind::Information:
      QMessageBox::information(parent, request.caption, text);
      return BoxAnswer::Ok;
    case BoxKind::Warning:
      QMessageBox::warning(parent, request.caption, text);
      return BoxAnswer::Ok;
    case BoxKind::Error:
      QMessageBox::critical(parent, request.caption, text);
      return BoxAnswer::Ok;
    case BoxKind::Confirmation:
      return QMessageBox::question(parent, request.caption, text,
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                 ? BoxAnswer::Yes
                 : BoxAnswer::No;
    case BoxKind::Retry: {
      QMessageBox box(QMessageBox::Warning, request.caption, text, QMessageBox::NoButton, parent);
      QPushButton *retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
      box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
      box.setDefaultButton(retry);
      box.exec();
      // Any outcome other than pressing the retry button gives No.
      return box.clickedButton() == retry ? BoxAnswer::Yes : BoxAnswer::No;
    }
  }
  // Reached only for a kind value outside the listed enumerators.
  return BoxAnswer::Ok;
}
}  // namespace

QString ExceptionText(const std::exception &e) {
  // The program's own Exception supplies its Message; any other exception's what() is read in the
  // local 8-bit encoding.
  if (auto *own = dynamic_cast<const Exception *>(&e)) return own->Message();
  return QString::fromLocal8Bit(e.what());
}

void SetDefaultCaption(const QString &caption) {
  OwnCaption() = caption;
}

BoxHandler SetBoxHandler(BoxHandler handler) {
  BoxHandler previous = Handler();
  Handler() = std::move(handler);
  return previous;
}

void ShowMessage(const QString &text, const QString &caption) {
  Show(BoxKind::Information, text, caption);
}
void ShowWarning(const QString &text, const QString &caption) {
  Show(BoxKind::Warning, text, caption);
}
void ShowError(const QString &text, const QString &caption) {
  Show(BoxKind::Error, text, caption);
}
bool Confirm(const QString &text, const QString &caption) {
  return Show(BoxKind::Confirmation, text, caption) == BoxAnswer::Yes;
}
bool AskRetry(const QString &text, const QString &caption) {
  return Show(BoxKind::Retry, text, caption) == BoxAnswer::Yes;
}
bool Ask(const QString &text, const QString &caption, const QString &yesText,
         const QString &noText) {
  const BoxRequest request{BoxKind::Confirmation, caption.isEmpty() ? DefaultCaption() : caption,
                           text};
  // The handler sees a plain Confirmation request; the custom button texts are not passed to it.
  if (Handler()) return Handler()(request) == BoxAnswer::Yes;
  QMessageBox box(QMessageBox::Question, request.caption, text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  QAbstractButton *yes = box.addButton(yesText, QMessageBox::AcceptRole);
  QAbstractButton *no = box.addButton(noText, QMessageBox::RejectRole);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}
void ShowException(const std::exception &e) {
  ShowError(ExceptionText(e));
}

void RunGuarded(const std::function<void()> &action) {
  // Only std::exception and its subclasses are caught; anything else propagates to the caller.
  try {
    action();
  } catch (const std::exception &e) {
    ShowException(e);
  }
}

QString QuoteForMessage(const QString &value) {
  constexpr int kQuotedLength = 40;
  // One character past the limit is taken so the later test can tell whether the value was cut;
  // control characters such as tabs and line breaks become spaces. A 50-character value becomes
  // its first 40 characters followed by an ellipsis, while one of exactly 40 characters is quoted
  // whole.
  QString v = value.left(kQuotedLength + 1);
  for (QChar &c : v)
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  if (value.size() > kQuotedLength) v = v.left(kQuotedLength) + QStringLiteral("…");
  return QStringLiteral("“%1”").arg(v);
}

}  // namespace platform
