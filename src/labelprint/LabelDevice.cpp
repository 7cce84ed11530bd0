#include "labelprint/LabelDevice.h"

#include "labelprint/LabelLayout.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"

namespace labelprint {

NoPrinterPreview::NoPrinterPreview(bool preview) {
  if (!preview || !platform::Printer().Printers().isEmpty()) return;
  kept_ = platform::SetPrinter(std::make_unique<platform::VirtualPrinterDevice>());
  active_ = true;
}

NoPrinterPreview::~NoPrinterPreview() {
  if (active_) platform::SetPrinter(std::move(kept_));
}

QString UseChosenPrinter(const QString &queue) {
  auto *system = dynamic_cast<platform::SystemPrinterDevice *>(&platform::Printer());
  if (!system || system->Printing()) return QString();
  if (!queue.isEmpty() && system->SelectPrinter(queue)) return QString();
  const bool any = system->SelectDefaultPrinter();
  if (queue.isEmpty() || !any) return QString();
  const QString message =
      QStringLiteral("设置的打印机“%1”已不存在，改用系统默认打印机“%2”。")
          .arg(queue, system->PrinterName());
  platform::ShowMessage(message);
  return message;
}

void RunCalibrationJob(const LabelJobOptions &options, bool preview) {
  // Without a printer the page is previewed, and can be saved as a PDF file.
  NoPrinterPreview virtualDevice(true);
  const bool shown = preview || virtualDevice.Active();
  TMWPrintObject p;
  ConfigureLabelPrintObject(p);
  p.SetTitle(QStringLiteral("校准页"));
  p.SetStartPercent(P3_Seventy);
  p.SetPreview(shown);
  p.SetShowPrintDialog(false);
  SetStockPage(p, options.stock);
  p.SetOrientation(poPortrait);
  if (!p.Start()) return;
  try {
    DrawCalibrationPage(p, options);
  } catch (...) {
    p.Abort();
    throw;
  }
  p.Quit();
}

}  // namespace labelprint
