#include "store/myinifiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/MessageBoxes.h"

namespace store {

QString SettingsFilePath(const QString &programFolder) {
  return programFolder + QStringLiteral("qvu.ini");
}

namespace {
// Files the user has already been told about in this run.
QSet<QString> &Told() {
  static QSet<QString> told;
  return told;
}

// A free name beside the file: "qvu.ini.bad", then "qvu.ini.bad2", ...
QString BadName(const QString &fileName) {
  QString name = fileName + QStringLiteral(".bad");
  for (int n = 2; QFileInfo::exists(name); ++n) name = fileName + QStringLiteral(".bad%1").arg(n);
  return name;
}
}  // namespace

TMyIniFile::TMyIniFile(const QString &fileName) : platform::MemIniFile(fileName) {
  if (!Undecodable()) return;
  // The settings cannot be read: they are never written over. The file is
  // moved aside whole and the defaults take its place.
  const QString bad = BadName(fileName);
  if (QFile::rename(fileName, bad)) {
    platform::ShowWarning(QStringLiteral("设置文件“%1”无法读取，原文件已原样改名保存为“%2”。\n"
                                         "店名和条形码格式暂用默认值，请在“设置系统”中重新设置。")
                              .arg(fileName, bad),
                          QStringLiteral("提示："));
    return;
  }
  keepFile_ = true;
  if (Told().contains(fileName)) return;
  Told().insert(fileName);
  platform::ShowWarning(
      QStringLiteral("设置文件“%1”无法读取，也无法改名保存。为了不丢失其中的内容，程序不会改写它，"
                     "本次运行使用默认设置。请检查这个文件，或把它移走后重新启动程序。")
          .arg(fileName),
      QStringLiteral("提示："));
}

TMyIniFile::~TMyIniFile() {
  if (keepFile_) return;
  try {
    UpdateFile();
  } catch (const std::exception &e) {
    platform::ShowException(e);
  }
}

}  // namespace store
