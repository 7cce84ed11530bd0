#pragma once
// The file-name questions of the program ("导入…", "导出…", "存为PDF").
// Like the message boxes, every one goes through here, so that tests and the
// headless tools answer them instead of a person; the on-screen dialog is
// the toolkit's own.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class FileQuestionKind { Open, Save };

struct FileQuestion {
  FileQuestionKind kind;
  QString caption;
  QString suggested;  // folder or file name the dialog starts with
  QString filter;     // e.g. "CSV 文件 (*.csv)"
};

// Returns the chosen file, empty when the user cancelled.
using FileQuestionHandler = std::function<QString(const FileQuestion &)>;

// Replaces the on-screen dialog; returns the previous handler. An empty
// handler restores the dialog.
FileQuestionHandler SetFileQuestionHandler(FileQuestionHandler handler);

QString AskFileName(QWidget *parent, const FileQuestion &question);

}  // namespace platform
