#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString &Override() {
  static QString folder;
  return folder;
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

QString DataFolderFor(const QString &programFolder, QString *notice) {
  const QFileInfo folder(programFolder);
  if (folder.isDir() && folder.isWritable()) return programFolder;
  // A database beside a program the user may not write to: used in place
  // when it can be written there (the engine keeps its journal beside it).
  const QFileInfo database(programFolder + QStringLiteral("qvsdat/qvsdat.qvy"));
  const QFileInfo databaseFolder(database.absolutePath());
  if (database.isFile() && database.isWritable() && databaseFolder.isWritable())
    return programFolder;
  const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (location.isEmpty()) return programFolder;
  const QString own = WithSeparator(QDir::cleanPath(location));
  // Otherwise the database and the settings are copied once into the user's
  // own data folder, so that the catalogue goes on from where it was.
  const QString ownDatabase = own + QStringLiteral("qvsdat/qvsdat.qvy");
  if (database.isFile() && !QFileInfo::exists(ownDatabase)) {
    const QString ownSettings = own + QStringLiteral("qvu.ini");
    const QString settings = programFolder + QStringLiteral("qvu.ini");
    const bool copied = QDir().mkpath(own + QStringLiteral("qvsdat")) &&
                        QFile::copy(database.absoluteFilePath(), ownDatabase) &&
                        (!QFileInfo::exists(settings) || QFileInfo::exists(ownSettings) ||
                         QFile::copy(settings, ownSettings));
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
                      "程序所在的文件夹“%1”不能写入，标签数据库也无法复制到“%2”。"
                      "请检查这两个文件夹的权限。")
                      .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(own));
    }
  }
  return own;
}

void SetProgramFolder(const QString &folder) {
  Override() = folder.isEmpty() ? QString() : WithSeparator(QDir::cleanPath(folder));
}

}  // namespace platform
