/*
 * Opens a file or web address with the desktop's default program, unless a handler set through
 * SetShellHandler takes the target instead.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {
std::function<void(const QString &)> &Handler() {
  static std::function<void(const QString &)> handler;
  return handler;
}
}  // namespace

void SetShellHandler(std::function<void(const QString &)> handler) {
  Handler() = std::move(handler);
}

bool ShellOpen(const QString &target) {
  if (Handler()) {
    Handler()(target);
    return true;
  }
  // Text containing "://" is taken as a URL; anything else is a path, made absolute first.
  const QUrl url = target.contains(QLatin1String("://"))
                       ? QUrl(target)
                       : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
