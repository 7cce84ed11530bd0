/*
 * Converts label printer profiles to and from one-line setting values and keeps them in one
 * section of an in-memory ini file. ProfileToSetting joins the language, dpi, density, speed,
 * media text and connection target with semicolons. ProfileFromSetting splits such a value back,
 * parses the media through MediaFromText, and accepts the profile only when CheckProfile reports
 * nothing wrong. ReadLabelPrinters drops keys whose value fails that parse. WriteLabelPrinters
 * erases the section before writing each profile under its name.
 */
#include "labelprint/LabelPrinters.h"

#include <algorithm>
#include <cmath>

#include "platform/MemIniFile.h"

namespace labelprint {

// Edits a copy and assigns it to profile only on success, so a rejected text leaves the caller's
// profile unchanged.
bool MediaFromText(const QString &text, platform::LabelPrinterProfile &profile) {
  const QString kind = text.section(QLatin1Char(':'), 0, 0).trimmed();
  const bool sized = text.contains(QLatin1Char(':'));
  platform::LabelPrinterProfile p = profile;
  if (kind == QLatin1String("continuous")) {
    // Continuous media takes no size, so "continuous:5" is refused.
    if (sized) return false;
    p.media = platform::MediaSensing::Continuous;
    p.mediaMm = 0;
    profile = p;
    return true;
  }
  if (kind == QLatin1String("gap")) {
    p.media = platform::MediaSensing::Gap;
    p.mediaMm = 2.0;
  } else if (kind == QLatin1String("mark")) {
    p.media = platform::MediaSensing::Mark;
    p.mediaMm = 3.0;
  } else {
    return false;
  }
  if (sized) {
    bool ok = false;
    const double mm = text.section(QLatin1Char(':'), 1).trimmed().toDouble(&ok);
    // The negated range test also rejects NaN.
    if (!ok || !(mm >= 0.0 && mm <= 25.0)) return false;
    // Rounds to tenths of a millimetre: "mark:4.56" keeps 4.6.
    p.mediaMm = std::round(mm * 10.0) / 10.0;
  }
  profile = p;
  return true;
}

QString MediaText(const platform::LabelPrinterProfile &profile) {
  // Up to four significant digits: 2 prints as "2" and 4.6 as "4.6", both of which MediaFromText
  // reads back.
  const QString mm = QString::number(profile.mediaMm, 'g', 4);
  switch (profile.media) {
    case platform::MediaSensing::Gap:
      return QStringLiteral("gap:") + mm;
    case platform::MediaSensing::Mark:
      return QStringLiteral("mark:") + mm;
    case platform::MediaSensing::Continuous:
      break;
  }
  return QStringLiteral("continuous");
}

QString ProfileToSetting(const platform::LabelPrinterProfile &p) {
  return QStringLiteral("%1;%2;%3;%4;%5;%6")
      .arg(p.language == platform::LabelLanguage::Zpl ? QStringLiteral("zpl")
                                                      : QStringLiteral("tspl"))
      .arg(p.dpi)
      .arg(p.density)
      .arg(p.speed)
      .arg(MediaText(p), p.target);
}

bool ProfileFromSetting(const QString &name, const QString &text,
                        platform::LabelPrinterProfile &profile) {
  const QStringList parts = text.split(QLatin1Char(';'));
  if (parts.size() < 6) return false;
  platform::LabelPrinterProfile p;
  p.name = name;
  if (parts[0] == QLatin1String("tspl"))
    p.language = platform::LabelLanguage::Tspl;
  else if (parts[0] == QLatin1String("zpl"))
    p.language = platform::LabelLanguage::Zpl;
  else
    return false;
  bool ok[3] = {};
  p.dpi = parts[1].toInt(&ok[0]);
  p.density = parts[2].toInt(&ok[1]);
  p.speed = parts[3].toInt(&ok[2]);
  if (!ok[0] || !ok[1] || !ok[2] || !MediaFromText(parts[4], p)) return false;
  // The target is rejoined from every part after the fifth, so a target containing ';' survives:
  // "tspl;203;8;4;gap;a;b" gives target "a;b".
  p.target = parts.mid(5).join(QLatin1Char(';'));
  // A hand-edited value with out-of-range numbers or a bad name is refused here, just as on entry.
  if (!CheckProfile(p).isEmpty()) return false;
  profile = p;
  return true;
}

QString CheckProfile(const platform::LabelPrinterProfile &p) {
  const QString name = p.name;
  if (name.trimmed().isEmpty()) return QStringLiteral("请填写标签打印机的名称。");
  // A name must stand as an ini key: no leading or trailing space, no '=', no leading '[' or ';',
  // and no control characters.
  if (name != name.trimmed() || name.contains(QLatin1Char('=')) ||
      name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')) ||
      std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; }))
    return QStringLiteral("名称“%1”不能以空格、[ 或 ; 开头或结尾，也不能含有 =。").arg(name);
  if (name.size() > 40) return QStringLiteral("名称最多 40 个字。");
  if (p.target.trimmed().isEmpty())
    return QStringLiteral(
        "请填写连接：socket://IP地址[:端口]、USB 设备文件（如 /dev/usb/lp0）、cups:队列名或文件。");
  if (std::find(std::begin(kLabelPrinterDpis), std::end(kLabelPrinterDpis), p.dpi) ==
      std::end(kLabelPrinterDpis))
    return QStringLiteral("分辨率只能是 203、300 或 600 dpi。");
  if (p.density < 0 || p.density > 15) return QStringLiteral("浓度只能是 0 到 15。");
  if (p.speed < 1 || p.speed > 12) return QStringLiteral("速度只能是每秒 1 到 12 英寸。");
  if (p.media != platform::MediaSensing::Continuous && !(p.mediaMm >= 0 && p.mediaMm <= 25))
    return QStringLiteral("间隙或黑标的尺寸只能是 0 到 25 毫米。");
  return QString();
}

std::vector<platform::LabelPrinterProfile> ReadLabelPrinters(const platform::MemIniFile &ini) {
  std::vector<platform::LabelPrinterProfile> printers;
  for (const QString &name : ini.Keys(kLabelPrintersSection)) {
    platform::LabelPrinterProfile p;
    if (ProfileFromSetting(name, ini.ReadString(kLabelPrintersSection, name, QString()), p))
      printers.push_back(p);
  }
  return printers;
}

void WriteLabelPrinters(platform::MemIniFile &ini,
                        const std::vector<platform::LabelPrinterProfile> &printers) {
  // Erasing first removes printers that are no longer in the list.
  ini.EraseSection(kLabelPrintersSection);
  for (const platform::LabelPrinterProfile &p : printers)
    ini.WriteString(kLabelPrintersSection, p.name, ProfileToSetting(p));
}

}  // namespace labelprint
