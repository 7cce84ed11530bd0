#include "labelprint/LabelDevice.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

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

namespace {
QString Mm(double v) {
  return QString::number(v, 'f', v == std::floor(v) ? 0 : 1);
}

// Whether a page of the stock and the queue's paper differ by more than a
// little, whichever way each stands.
bool OtherPaper(const LabelStock &stock, const QSizeF &paperMm) {
  if (paperMm.isEmpty()) return false;  // the queue does not say
  const double tolerance = 2.0;
  const double pw = std::min(paperMm.width(), paperMm.height());
  const double ph = std::max(paperMm.width(), paperMm.height());
  const double sw = std::min(stock.pageWidthMm, stock.pageHeightMm);
  const double sh = std::max(stock.pageWidthMm, stock.pageHeightMm);
  return std::abs(pw - sw) > tolerance || std::abs(ph - sh) > tolerance;
}
}  // namespace

bool UseChosenPrinter(const QString &queue, const LabelStock &stock) {
  auto *system = dynamic_cast<platform::SystemPrinterDevice *>(&platform::Printer());
  if (!system || system->Printing()) return true;
  if (queue.isEmpty() || !system->SelectPrinter(queue)) {
    const bool any = system->SelectDefaultPrinter();
    if (!queue.isEmpty() && any &&
        !platform::Ask(QStringLiteral("设置的打印机“%1”已不存在。改用系统默认打印机“%2”打印吗？")
                           .arg(queue, system->PrinterName()),
                       QStringLiteral("提示："), QStringLiteral("在默认打印机上打印"),
                       QStringLiteral("取消")))
      return false;
    if (!any) return true;  // no printer at all: the job itself says so
  }
  const QSizeF paper = system->QueuePaperMm();
  if (OtherPaper(stock, paper) &&
      !platform::Ask(
          QStringLiteral("标签纸“%1”的纸张是 %2×%3 毫米，打印机“%4”的纸张是 %5×%6 毫米：")
                  .arg(StockDisplayName(stock), Mm(stock.pageWidthMm), Mm(stock.pageHeightMm),
                       system->PrinterName(), Mm(paper.width()), Mm(paper.height())) +
              (stock.roll ? QStringLiteral("卷筒标签会打印在整张纸上。")
                          : QStringLiteral("整页的标签会被裁掉或错位。")) +
              QStringLiteral("仍然在这台打印机上打印吗？"),
          QStringLiteral("提示："), QStringLiteral("仍然打印"), QStringLiteral("取消")))
    return false;
  return true;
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
  // Printed straight away, the page gives no sign of its own.
  if (!shown && p.PagesDelivered() > 0)
    platform::ShowMessage(
        QStringLiteral("校准页已发送到打印机“%1”。").arg(platform::Printer().PrinterName()));
}

}  // namespace labelprint
