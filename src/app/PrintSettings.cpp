#include "app/PrintSettings.h"

#include <algorithm>
#include <cmath>

#include "labelprint/LabelPrinters.h"
#include "labelprint/TagLayout.h"
#include "platform/MemIniFile.h"
#include "store/myinifiles.h"

namespace app {

namespace {
// Offsets and pitch corrections by printer and stock (keys of their own).
const QString kCalibrationSection = QStringLiteral("calibration");

// A tenth of a millimetre inside the range; anything unreadable is 0.
double OffsetValue(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return 0.0;
  return std::round(std::clamp(v, -kMaxOffsetMm, kMaxOffsetMm) * 10.0) / 10.0;
}
}  // namespace

labelprint::LabelJobOptions PrintSettings::JobOptions(int startCell) const {
  labelprint::LabelJobOptions o;
  o.stock = stock;
  o.startCell = std::clamp(startCell, 1, stock.CellsPerPage());
  o.offsetXMm = offsetXMm;
  o.offsetYMm = offsetYMm;
  o.pitchPercent = pitchPercent;
  return o;
}

QString PrintSettings::CalibrationKey(const QString &queue, const QString &labelPrinter,
                                      const QString &stock) {
  return (labelPrinter.isEmpty() ? QStringLiteral("queue:") + queue
                                 : QStringLiteral("label:") + labelPrinter) +
         QLatin1Char('/') + stock;
}

Calibration PrintSettings::CalibrationOf(const QString &queue, const QString &labelPrinter,
                                         const QString &stockName) const {
  const auto it = calibrations.find(CalibrationKey(queue, labelPrinter, stockName));
  if (it != calibrations.end()) return it->second;
  if (labelPrinter.isEmpty() && queue == legacyQueue) return legacy;
  return Calibration();
}

QString PrintSettings::LayoutName() const {
  const auto it = layouts.find(stock.name);
  return it == layouts.end() || it->second.isEmpty() ? labelprint::kClassicLayoutName : it->second;
}

const platform::LabelPrinterProfile *PrintSettings::ChosenLabelPrinter() const {
  if (labelPrinter.isEmpty()) return nullptr;
  for (const platform::LabelPrinterProfile &p : labelPrinters)
    if (p.name == labelPrinter) return &p;
  return nullptr;
}

PrintSettings ReadPrintSettings(const QString &settingsFile) {
  PrintSettings s;
  // Read only: the file is not written back for this.
  const platform::MemIniFile ini(settingsFile);
  const QString section = store::kSettingsSection;
  s.printer = ini.ReadString(section, labelprint::kPrinterKey, QString()).trimmed();
  s.legacy.offsetXMm = OffsetValue(ini.ReadString(section, labelprint::kOffsetXKey, QString()));
  s.legacy.offsetYMm = OffsetValue(ini.ReadString(section, labelprint::kOffsetYKey, QString()));
  s.legacyQueue = s.printer;
  labelprint::LabelStock custom;
  if (labelprint::StockFromSetting(ini.ReadString(section, labelprint::kCustomStockKey, QString()),
                                   custom) &&
      labelprint::CheckStock(custom).isEmpty()) {
    s.customStock = custom;
    s.hasCustomStock = true;
  }
  const QString name = ini.ReadString(section, labelprint::kStockKey, QString()).trimmed();
  if (name == QLatin1String("custom")) {
    if (s.hasCustomStock) s.stock = s.customStock;
  } else if (const labelprint::LabelStock *builtIn = labelprint::FindStock(name)) {
    s.stock = *builtIn;
  }
  s.labelPrinters = labelprint::ReadLabelPrinters(ini);
  s.labelPrinter = ini.ReadString(section, labelprint::kLabelPrinterKey, QString());
  for (const QString &key : ini.Keys(section))
    if (key.startsWith(labelprint::LayoutKeyOf(QString())))
      s.layouts[key.mid(labelprint::LayoutKeyOf(QString()).size())] =
          ini.ReadString(section, key, QString()).trimmed();
  s.pricePhone =
      ini.ReadString(section, labelprint::kPricePhoneKey, labelprint::kDefaultPricePhone).trimmed();
  // "offsetx;offsety;pitch" for each printer and stock measured; a value
  // that cannot be read is left out.
  for (const QString &key : ini.Keys(kCalibrationSection)) {
    const QStringList v = ini.ReadString(kCalibrationSection, key, QString()).split(';');
    if (v.size() != 3) continue;
    bool ok[3] = {};
    Calibration c{v[0].toDouble(&ok[0]), v[1].toDouble(&ok[1]), v[2].toDouble(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || !(std::abs(c.offsetXMm) <= kMaxOffsetMm) ||
        !(std::abs(c.offsetYMm) <= kMaxOffsetMm) || !(std::abs(c.pitchPercent) <= kMaxPitchPercent))
      continue;
    s.calibrations[key] = c;
  }
  const QString chosenLabel = s.ChosenLabelPrinter() ? s.labelPrinter : QString();
  const Calibration chosen = s.CalibrationOf(s.printer, chosenLabel, s.stock.name);
  s.offsetXMm = chosen.offsetXMm;
  s.offsetYMm = chosen.offsetYMm;
  s.pitchPercent = chosen.pitchPercent;
  return s;
}

void WritePrintSettings(const QString &settingsFile, const PrintSettings &s) {
  store::TMyIniFile ini(settingsFile);
  const QString section = store::kSettingsSection;
  ini.WriteString(section, labelprint::kPrinterKey, s.printer);
  const bool custom = s.stock.name == QLatin1String("custom");
  ini.WriteString(section, labelprint::kStockKey, custom ? QStringLiteral("custom") : s.stock.name);
  if (custom)
    ini.WriteString(section, labelprint::kCustomStockKey, labelprint::StockToSetting(s.stock));
  else if (s.hasCustomStock)
    ini.WriteString(section, labelprint::kCustomStockKey,
                    labelprint::StockToSetting(s.customStock));
  // "offsetx"/"offsety" keep meaning what they did: the offset of the queue
  // chosen ("printer"), whatever a label printer has.
  if (!s.ChosenLabelPrinter()) {
    ini.WriteString(section, labelprint::kOffsetXKey, QString::number(s.offsetXMm, 'f', 1));
    ini.WriteString(section, labelprint::kOffsetYKey, QString::number(s.offsetYMm, 'f', 1));
  }
  // Each printer and stock keeps its own; the chosen one as the page shows it.
  std::map<QString, Calibration> calibrations = s.calibrations;
  const QString chosenLabel = s.ChosenLabelPrinter() ? s.labelPrinter : QString();
  calibrations[PrintSettings::CalibrationKey(s.printer, chosenLabel, s.stock.name)] =
      Calibration{s.offsetXMm, s.offsetYMm, s.pitchPercent};
  // Written once anything was measured, so that a file of today stays as
  // it is until then.
  const bool measured = std::any_of(calibrations.begin(), calibrations.end(), [](const auto &kv) {
    return kv.second.offsetXMm != 0 || kv.second.offsetYMm != 0 || kv.second.pitchPercent != 0;
  });
  if (measured || !ini.Keys(kCalibrationSection).isEmpty()) {
    ini.EraseSection(kCalibrationSection);
    for (const auto &[key, c] : calibrations)
      ini.WriteString(
          kCalibrationSection, key,
          QStringLiteral("%1;%2;%3")
              .arg(QString::number(c.offsetXMm, 'f', 1), QString::number(c.offsetYMm, 'f', 1),
                   QString::number(c.pitchPercent, 'f', 3)));
  }
  // Label printers: written once there are any, so that a file of today
  // stays as it is until one is added.
  if (!s.labelPrinters.empty() || !ini.Keys(labelprint::kLabelPrintersSection).isEmpty())
    labelprint::WriteLabelPrinters(ini, s.labelPrinters);
  if (!s.labelPrinter.isEmpty() || ini.ValueExists(section, labelprint::kLabelPrinterKey))
    ini.WriteString(section, labelprint::kLabelPrinterKey, s.labelPrinter);
  // Layouts and the telephone: written once they differ from what a file
  // without them gives.
  for (const auto &[stock, layout] : s.layouts) {
    const QString key = labelprint::LayoutKeyOf(stock);
    if (layout != labelprint::kClassicLayoutName || ini.ValueExists(section, key))
      ini.WriteString(section, key, layout);
  }
  if (s.pricePhone != labelprint::kDefaultPricePhone ||
      ini.ValueExists(section, labelprint::kPricePhoneKey))
    ini.WriteString(section, labelprint::kPricePhoneKey, s.pricePhone);
}

}  // namespace app
