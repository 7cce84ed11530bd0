/*
 * Routes every file-name question through one replaceable handler, falling back to Qt's non-native
 * dialog. The folder of each answer is remembered as the start for the next question. The handler
 * and the folder are function-local statics shared by every call.
 */
#include "platform/FileQuestions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
FileQuestionHandler &Handler() {
  static FileQuestionHandler handler;
  return handler;
}
QString &LastFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString FileFolder() {
  // The remembered folder is used only while it still exists. Otherwise the documents folder is
  // used, and the home folder when that is missing.
  if (!LastFolder().isEmpty() && QDir(LastFolder()).exists()) return LastFolder();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

FileQuestionHandler SetFileQuestionHandler(FileQuestionHandler handler) {
  FileQuestionHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

QString AskFileName(QWidget *parent, const FileQuestion &question) {
  FileQuestion q = question;
  if (q.suggested.isEmpty())
    q.suggested = FileFolder();
  else if (!q.suggested.contains(QLatin1Char('/')))
    q.suggested = QDir(FileFolder()).filePath(q.suggested);
  QString answer;
  if (Handler()) {
    answer = Handler()(q);
  } else {
    // The toolkit's own dialog: the same on every desktop, and in Chinese.
    const auto options = QFileDialog::DontUseNativeDialog;
    answer = q.kind == FileQuestionKind::Open
                 ? QFileDialog::getOpenFileName(parent, q.caption, q.suggested, q.filter, nullptr,
                                                options)
                 : QFileDialog::getSaveFileName(parent, q.caption, q.suggested, q.filter, nullptr,
                                                options);
  }
  // A cancelled, empty answer leaves the folder as it was. A handler's answer moves it too.
  if (!answer.isEmpty()) LastFolder() = QFileInfo(answer).absolutePath();
  return answer;
}

}  // namespace platform
