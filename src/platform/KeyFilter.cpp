#include "platform/KeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QValidator>
#include <QWidget>

namespace platform {

namespace {
// A key that types text, as opposed to one that edits or moves: Tab, Delete,
// Backspace, Return and the arrows type control characters or nothing, and
// Ctrl or Alt with a key is a command (select all, copy, paste, undo, ...).
bool TypesText(const QKeyEvent *key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

class KeyFilter : public QObject {
 public:
  KeyFilter(QObject *parent, std::function<bool(QChar)> accepts)
      : QObject(parent), accepts_(std::move(accepts)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      if (TypesText(key))
        for (QChar c : key->text())
          if (!accepts_(c)) return true;  // dropped
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QChar)> accepts_;
};

// Text that arrives otherwise (pasted, dropped, typed through an input
// method) keeps only the characters the box takes.
class CharacterValidator : public QValidator {
 public:
  CharacterValidator(QObject *parent, std::function<bool(QChar)> accepts)
      : QValidator(parent), accepts_(std::move(accepts)) {}
  State validate(QString &input, int &pos) const override {
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
      if (accepts_(input[i]))
        kept += input[i];
      else if (i < pos)
        --newPos;
    }
    input = kept;
    pos = newPos;
    return Acceptable;
  }

 private:
  std::function<bool(QChar)> accepts_;
};
}  // namespace

void InstallKeyFilter(QWidget *edit, std::function<bool(QChar)> accepts) {
  if (auto *line = qobject_cast<QLineEdit *>(edit))
    line->setValidator(new CharacterValidator(line, accepts));
  edit->installEventFilter(new KeyFilter(edit, std::move(accepts)));
}

}  // namespace platform
