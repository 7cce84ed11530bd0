#pragma once
// The printing settings kept in "qvu.ini" (section "falbes"): the printer,
// the label stock (a built-in one or the user's own) and the printer's
// offset. Missing or unreadable values give today's behaviour: the default
// printer, the A4 sheet of 4 x 7 labels, no offset.
#include <QString>
#include <vector>

#include "labelprint/LabelStock.h"
#include "platform/LabelCommands.h"

namespace app {

struct PrintSettings {
  QString printer;  // empty: 系统默认打印机
  labelprint::LabelStock stock = labelprint::DefaultStock();
  labelprint::LabelStock customStock;  // the last custom stock entered, if any
  bool hasCustomStock = false;
  double offsetXMm = 0.0;
  double offsetYMm = 0.0;
  // The label printers the user has added, and the one chosen (empty: the
  // printer above); see labelprint/LabelPrinters.h.
  std::vector<platform::LabelPrinterProfile> labelPrinters;
  QString labelPrinter;

  // The label printer chosen, nullptr when it is a queue (or a label printer
  // that is no longer kept).
  const platform::LabelPrinterProfile *ChosenLabelPrinter() const;

  // The job options of these settings; the start cell 1.
  labelprint::LabelJobOptions JobOptions(int startCell = 1) const;
};

constexpr double kMaxOffsetMm = 10.0;

PrintSettings ReadPrintSettings(const QString &settingsFile);
void WritePrintSettings(const QString &settingsFile, const PrintSettings &settings);

}  // namespace app
