#pragma once
// The settings file "qvu.ini": opened for one access and written back whole
// when the object goes away.
#include "platform/MemIniFile.h"

namespace store {

// Section and keys of the program's settings.
inline const QString kSettingsSection = QStringLiteral("falbes");
inline const QString kShopNameKey = QStringLiteral("gongmi");
inline const QString kBarFormatKey = QStringLiteral("bardformat");
inline const QString kDefaultShopName = QStringLiteral("Tarvel科技：5550123");

// The settings file in the program folder (which ends with a separator).
QString SettingsFilePath(const QString &programFolder);

class TMyIniFile : public platform::MemIniFile {
 public:
  explicit TMyIniFile(const QString &fileName);
  // A file that cannot be read (see Undecodable) is moved aside whole to
  // "qvu.ini.bad" and the user told; when it cannot be moved it is left as
  // it is and never written, and the user is told once per run.
  // Writes the whole file back when its bytes would change (a first access
  // creates it; an access that changes nothing writes nothing); a failure to
  // write is shown in the standard error box.
  ~TMyIniFile() override;

 private:
  // A file read with loss (see Damaged) is first copied whole to
  // "qvu.ini.bad" (or the next free name) and the user told, once a run.
  void KeepDamagedCopy();

  bool keepFile_ = false;
};

}  // namespace store
