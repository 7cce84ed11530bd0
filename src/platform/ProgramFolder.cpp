#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/DataAccess.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {
QString &Override() {
  static QString folder;
  return folder;
}
QStringList &SystemFolders() {
  static QStringList folders{QStringLiteral("/usr")};
  return folders;
}
// Under a system folder, as written or with its links resolved (/bin is
// /usr/bin on a merged system).
bool InSystemFolder(const QString &folder) {
  const QString cleaned = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  for (const QString &system : SystemFolders()) {
    const QString prefix = QDir::cleanPath(system) + QLatin1Char('/');
    if ((cleaned + QLatin1Char('/')).startsWith(prefix) ||
        (!canonical.isEmpty() && (canonical + QLatin1Char('/')).startsWith(prefix)))
      return true;
  }
  return false;
}
// A file copied whole or not at all, as every file the program writes.
bool CopyFile(const QString &from, const QString &to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = source.readAll();
  SafeFile copy(to);
  return source.error() == QFileDevice::NoError && copy.open(QIODevice::WriteOnly) &&
         copy.write(bytes) == bytes.size() && copy.Commit();
}
QString WithSeparator(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
}  // namespace

QString ProgramFolder() {
  if (!Override().isEmpty()) return Override();
  return WithSeparator(QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

QString DataFolderFor(const QString &programFolder, QString *notice, const QString &databaseKey) {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (InSystemFolder(programFolder) && !location.isEmpty())
    return WithSeparator(QDir::cleanPath(location));
  const QFileInfo folder(programFolder);
  if (folder.isDir() && folder.isWritable()) return programFolder;
  // A database beside a program the user may not write to: used in place
  // when it can be written there (the engine keeps its journal beside it).
  const QFileInfo database(programFolder + QStringLiteral("qvsdat/qvsdat.qvy"));
  const QFileInfo databaseFolder(database.absolutePath());
  if (database.isFile() && database.isWritable() && databaseFolder.isWritable())
    return programFolder;
  if (location.isEmpty()) return programFolder;
  const QString own = WithSeparator(QDir::cleanPath(location));
  // Otherwise the database and the settings are copied once into the user's
  // own data folder, so that the catalogue goes on from where it was.
  const QString ownDatabase = own + QStringLiteral("qvsdat/qvsdat.qvy");
  if (database.isFile() && !QFileInfo::exists(ownDatabase)) {
    const QString ownSettings = own + QStringLiteral("qvu.ini");
    const QString settings = programFolder + QStringLiteral("qvu.ini");
    QString why;
    const bool copied =
        QDir().mkpath(own + QStringLiteral("qvsdat")) &&
        (why = CopyDatabase(database.absoluteFilePath(), ownDatabase, databaseKey)).isEmpty() &&
        (!QFileInfo::exists(settings) || QFileInfo::exists(ownSettings) ||
         CopyFile(settings, ownSettings));
    if (copied) {
      // Copies of read-only files are read-only too; these are the user's now.
      for (const QString &path : {ownDatabase, ownSettings})
        if (QFileInfo::exists(path))
          QFile(path).setPermissions(QFile::permissions(path) | QFile::WriteOwner |
                                     QFile::ReadOwner);
      if (notice)
        *notice = QStringLiteral(
                      "程序所在的文件夹“%1”不能写入，已把其中的标签数据库和设置复制到“%2”，"
                      "以后的修改都保存在这里；原来的文件保持不变。")
                      .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(own));
    } else {
      QFile::remove(ownDatabase);  // nothing half copied
      if (notice)
        *notice = QStringLiteral(
                      "程序所在的文件夹“%1”不能写入，标签数据库也无法复制到“%2”%3。"
                      "请检查这两个文件夹的权限。")
                      .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(own),
                           why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why));
    }
  }
  return own;
}

void SetSystemFolders(const QStringList &folders) {
  SystemFolders() = folders.isEmpty() ? QStringList{QStringLiteral("/usr")} : folders;
}

void SetProgramFolder(const QString &folder) {
  Override() = folder.isEmpty() ? QString() : WithSeparator(QDir::cleanPath(folder));
}

}  // namespace platform
