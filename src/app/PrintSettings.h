#pragma once
// The printing settings kept in "qvu.ini" (section "falbes"): the printer,
// the label stock (a built-in one or the user's own) and the printer's
// offset. Missing or unreadable values give today's behaviour: the default
// printer, the A4 sheet of 4 x 7 labels, no offset.
#include <QString>
#include <map>
#include <vector>

#include "labelprint/LabelStock.h"
#include "platform/LabelCommands.h"

namespace app {

// What was measured on one printer with one stock: its offset and the
// correction of its feed (see labelprint::LabelJobOptions).
struct Calibration {
  double offsetXMm = 0.0, offsetYMm = 0.0, pitchPercent = 0.0;
};

constexpr double kMaxPitchPercent = 2.0;

struct PrintSettings {
  QString printer;  // empty: 系统默认打印机
  labelprint::LabelStock stock = labelprint::DefaultStock();
  labelprint::LabelStock customStock;  // the last custom stock entered, if any
  bool hasCustomStock = false;
  // The calibration of the chosen printer and stock (the settings' own
  // "左右偏移"/"上下偏移"), and of every printer and stock measured, by
  // CalibrationKey. An offset of a settings file of before, kept in
  // "offsetx"/"offsety", is that of the queue it was kept with (the system's
  // default printer when none was chosen).
  double offsetXMm = 0.0;
  double offsetYMm = 0.0;
  double pitchPercent = 0.0;
  std::map<QString, Calibration> calibrations;
  Calibration legacy;   // "offsetx"/"offsety" as read
  QString legacyQueue;  // the queue they were kept for: "printer" as read
  // The label printers the user has added, and the one chosen (empty: the
  // printer above); see labelprint/LabelPrinters.h.
  std::vector<platform::LabelPrinterProfile> labelPrinters;
  QString labelPrinter;
  // The layout (版式) of each stock by the stock's name ("custom" for the
  // user's own); a stock not in it prints "经典".
  std::map<QString, QString> layouts;
  // 价格监督电话 on the layouts that show it.
  QString pricePhone = QStringLiteral("12315");

  // The layout chosen for the stock of these settings.
  QString LayoutName() const;

  // The label printer chosen, nullptr when it is a queue (or a label printer
  // that is no longer kept).
  const platform::LabelPrinterProfile *ChosenLabelPrinter() const;

  // The job options of these settings; the start cell 1.
  labelprint::LabelJobOptions JobOptions(int startCell = 1) const;

  // "queue:NAME/STOCK" ("queue:/STOCK" for the system's default printer) or
  // "label:NAME/STOCK".
  static QString CalibrationKey(const QString &queue, const QString &labelPrinter,
                                const QString &stock);
  // What was measured for that printer and stock; the offset of before for
  // the queue it was kept with; nothing otherwise.
  Calibration CalibrationOf(const QString &queue, const QString &labelPrinter,
                            const QString &stock) const;
};

constexpr double kMaxOffsetMm = 10.0;

PrintSettings ReadPrintSettings(const QString &settingsFile);
void WritePrintSettings(const QString &settingsFile, const PrintSettings &settings);

}  // namespace app
