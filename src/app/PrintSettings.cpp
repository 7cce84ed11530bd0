#include "app/PrintSettings.h"

#include <algorithm>
#include <cmath>

#include "labelprint/LabelPrinters.h"
#include "platform/MemIniFile.h"
#include "store/myinifiles.h"

namespace app {

namespace {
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
  return o;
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
  s.offsetXMm = OffsetValue(ini.ReadString(section, labelprint::kOffsetXKey, QString()));
  s.offsetYMm = OffsetValue(ini.ReadString(section, labelprint::kOffsetYKey, QString()));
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
  ini.WriteString(section, labelprint::kOffsetXKey, QString::number(s.offsetXMm, 'f', 1));
  ini.WriteString(section, labelprint::kOffsetYKey, QString::number(s.offsetYMm, 'f', 1));
  // Label printers: written once there are any, so that a file of today
  // stays as it is until one is added.
  if (!s.labelPrinters.empty() || !ini.Keys(labelprint::kLabelPrintersSection).isEmpty())
    labelprint::WriteLabelPrinters(ini, s.labelPrinters);
  if (!s.labelPrinter.isEmpty() || ini.ValueExists(section, labelprint::kLabelPrinterKey))
    ini.WriteString(section, labelprint::kLabelPrinterKey, s.labelPrinter);
}

}  // namespace app
