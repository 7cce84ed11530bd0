#include "platform/FileQuestions.h"

#include <QFileDialog>

namespace platform {

namespace {
FileQuestionHandler &Handler() {
  static FileQuestionHandler handler;
  return handler;
}
}  // namespace

FileQuestionHandler SetFileQuestionHandler(FileQuestionHandler handler) {
  FileQuestionHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

QString AskFileName(QWidget *parent, const FileQuestion &q) {
  if (Handler()) return Handler()(q);
  // The toolkit's own dialog: the same on every desktop, and in Chinese.
  const auto options = QFileDialog::DontUseNativeDialog;
  if (q.kind == FileQuestionKind::Open)
    return QFileDialog::getOpenFileName(parent, q.caption, q.suggested, q.filter, nullptr, options);
  return QFileDialog::getSaveFileName(parent, q.caption, q.suggested, q.filter, nullptr, options);
}

}  // namespace platform
