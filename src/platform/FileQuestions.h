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
  // Folder or file the dialog starts with. Empty, or a file name without a
  // folder: in the file folder (FileFolder).
  QString suggested;
  QString filter;  // e.g. "CSV 文件 (*.csv)"
};

// Where the file questions start: the documents folder (the home folder
// when there is none), then the folder of the last file chosen in any of them.
QString FileFolder();

// Returns the chosen file, empty when the user cancelled.
using FileQuestionHandler = std::function<QString(const FileQuestion &)>;

// Replaces the on-screen dialog; returns the previous handler. An empty
// handler restores the dialog.
FileQuestionHandler SetFileQuestionHandler(FileQuestionHandler handler);

// The question as the handler (or the dialog) gets it has its suggestion in
// the file folder; the folder of the answer becomes the file folder.
QString AskFileName(QWidget *parent, const FileQuestion &question);

}  // namespace platform
