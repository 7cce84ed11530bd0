#include "store/myinifiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/MessageBoxes.h"
#include "platform/SafeFile.h"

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
  if (!Undecodable()) {
    if (Damaged()) KeepDamagedCopy();
    return;
  }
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

void TMyIniFile::KeepDamagedCopy() {
  // Once per file: the copy kept is the file as it came, before any rewrite.
  static QSet<QString> uncopied;
  if (uncopied.contains(FileName())) {
    keepFile_ = true;
    return;
  }
  if (Told().contains(FileName())) return;
  Told().insert(FileName());
  QFile damaged(FileName());
  const QString bad = BadName(FileName());
  bool kept = damaged.open(QIODevice::ReadOnly);
  const QByteArray bytes = damaged.readAll();
  platform::SafeFile copy(bad);
  kept =
      kept && copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.Commit();
  if (!kept) {
    // Without a copy the file is not rewritten: the user may still mend it.
    keepFile_ = true;
    uncopied.insert(FileName());
    platform::ShowWarning(
        QStringLiteral(
            "设置文件“%1”中有不是 UTF-8 文字的字节，也无法另存一份。为了不丢失其中的内容，"
            "程序不会改写它。请检查这个文件。")
            .arg(FileName()),
        QStringLiteral("提示："));
    return;
  }
  platform::ShowWarning(
      QStringLiteral(
          "设置文件“%1”中有不是 UTF-8 文字的字节，已显示为“\uFFFD”；原文件已原样另存为“%2”。"
          "请在“设置系统”中检查店名。")
          .arg(FileName(), bad),
      QStringLiteral("提示："));
}

TMyIniFile::~TMyIniFile() {
  if (keepFile_ || !Changed()) return;
  try {
    UpdateFile();
  } catch (const std::exception &e) {
    platform::ShowException(e);
  }
}

}  // namespace store
