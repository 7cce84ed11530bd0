/*
 * Chooses and prepares the device a label job goes to. NoPrinterPreview puts a virtual device on a
 * previewed job's print object when no printer exists and puts the old device back when it is
 * destroyed. UseChosenPrinter selects the configured queue or the default one and asks the user
 * before printing on a substitute queue or on mismatched paper. RollStockForLabelPrinter offers
 * the first built-in roll stock in place of a sheet stock. RunCalibrationJob sets up its own print
 * object like a label job and draws one calibration page, or ten numbered pages for a roll.
 */
#include "labelprint/LabelDevice.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

#include "labelprint/LabelLayout.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"

namespace labelprint {

NoPrinterPreview::NoPrinterPreview(TMWPrintObject &printObject, bool preview)
    : print_object_(printObject) {
  // Leaving device_ null makes Active false and the destructor do nothing.
  if (!preview || !printObject.Device().Printers().isEmpty()) return;
  device_ = std::make_unique<platform::VirtualPrinterDevice>();
  // kept_ is the device SetDevice returns; the destructor hands it back.
  kept_ = printObject.SetDevice(device_.get());
}

NoPrinterPreview::~NoPrinterPreview() {
  if (device_) print_object_.SetDevice(kept_);
}

namespace {
QString Mm(double v) {
  // Whole values get no decimals and others get one: 210 gives "210", 62.5 gives "62.5".
  return QString::number(v, 'f', v == std::floor(v) ? 0 : 1);
}

// Whether a page of the stock and the queue's paper differ by more than a
// little, whichever way each stands.
bool OtherPaper(const LabelStock &stock, const QSizeF &paperMm) {
  if (paperMm.isEmpty()) return false;  // the queue does not say
  const double tolerance = 2.0;
  // Short sides are compared with short sides and long with long, so 210×297 matches 297×210;
  // within 2 mm, 100×150 matches 101.5×150.
  const double pw = std::min(paperMm.width(), paperMm.height());
  const double ph = std::max(paperMm.width(), paperMm.height());
  const double sw = std::min(stock.pageWidthMm, stock.pageHeightMm);
  const double sh = std::max(stock.pageWidthMm, stock.pageHeightMm);
  return std::abs(pw - sw) > tolerance || std::abs(ph - sh) > tolerance;
}
}  // namespace

bool UseChosenPrinter(const QString &queue, const LabelStock &stock) {
  platform::PrinterDevice &printer = platform::Printer();
  // When the printer does not choose a queue, or is already printing, nothing is switched and the
  // job goes on.
  if (!printer.ChoosesQueue() || printer.Printing()) return true;
  if (queue.isEmpty() || !printer.SelectPrinter(queue)) {
    const bool any = printer.SelectDefaultPrinter();
    // The question is asked only when a named queue is gone and a default exists; an empty name
    // goes to the default without asking.
    if (!queue.isEmpty() && any &&
        !platform::Ask(QStringLiteral("设置的打印机“%1”已不存在。改用系统默认打印机“%2”打印吗？")
                           .arg(queue, printer.PrinterName()),
                       QStringLiteral("提示："), QStringLiteral("在默认打印机上打印"),
                       QStringLiteral("取消")))
      return false;
    // With no printer at all this returns true, and the job reports the missing printer itself.
    if (!any) return true;  // no printer at all: the job itself says so
  }
  // An empty size means the queue gives no paper size; OtherPaper then returns false and no
  // question is asked.
  const QSizeF paper = printer.QueuePaperMm();
  if (OtherPaper(stock, paper) &&
      !platform::Ask(
          QStringLiteral("标签纸“%1”的纸张是 %2×%3 毫米，打印机“%4”的纸张是 %5×%6 毫米：")
                  .arg(StockDisplayName(stock), Mm(stock.pageWidthMm), Mm(stock.pageHeightMm),
                       printer.PrinterName(), Mm(paper.width()), Mm(paper.height())) +
              (stock.roll ? QStringLiteral("卷筒标签会打印在整张纸上。")
                          : QStringLiteral("整页的标签会被裁掉或错位。")) +
              QStringLiteral("仍然在这台打印机上打印吗？"),
          QStringLiteral("提示："), QStringLiteral("仍然打印"), QStringLiteral("取消")))
    return false;
  return true;
}

bool RollStockForLabelPrinter(const QString &printerName, LabelStock &stock) {
  if (stock.roll) return true;
  const LabelStock *roll = nullptr;
  QStringList rolls;
  for (const LabelStock &s : BuiltInStocks())
    if (s.roll) {
      // The first roll in BuiltInStocks order is offered; every roll is named in the message.
      if (!roll) roll = &s;
      rolls << StockDisplayName(s);
    }
  // With no built-in roll stock this returns false without asking, which callers cannot tell apart
  // from 取消.
  if (!roll) return false;
  if (!platform::Ask(QStringLiteral("标签纸“%1”是整张的纸，标签打印机“%2”只能打印卷筒标签（%3）。"
                                    "改用“%4”打印吗？（其他卷筒标签可在“打印设置”中选择。）")
                         .arg(StockDisplayName(stock), printerName,
                              rolls.join(QStringLiteral("、")), StockDisplayName(*roll)),
                     QStringLiteral("提示："), QStringLiteral("改用卷筒标签"),
                     QStringLiteral("取消")))
    return false;
  // The stock is replaced only after the user agrees.
  stock = *roll;
  return true;
}

void RunCalibrationJob(const LabelJobOptions &options, bool preview,
                       platform::PrinterDevice *device) {
  TMWPrintObject p;
  // The device is set before the guard, so the guard checks the printers of the given device.
  if (device) p.SetDevice(device);
  // Without a printer the page is previewed, and can be saved as a PDF file.
  NoPrinterPreview virtualDevice(p, true);
  const bool shown = preview || virtualDevice.Active();
  ConfigureLabelPrintObject(p);
  p.SetTitle(QStringLiteral("校准页"));
  p.SetStartPercent(P3_Seventy);
  p.SetPreview(shown);
  p.SetShowPrintDialog(false);
  SetStockPage(p, options.stock);
  p.SetOrientation(poPortrait);
  // If Start fails, nothing is drawn, and the guard still restores the device.
  if (!p.Start()) return;
  try {
    // A roll gets a run of ten labels, numbered, to measure its drift on.
    const int labels = options.stock.roll ? 10 : 1;
    for (int n = 1; n <= labels; ++n) {
      if (n > 1) p.NewPage();
      // Label number 0 on sheet stock draws no number; roll pages are numbered 1 to 10.
      DrawCalibrationPage(p, options, options.stock.roll ? n : 0);
    }
  } catch (...) {
    // Any exception aborts the job before it is passed on.
    p.Abort();
    throw;
  }
  p.Quit();
  // Printed straight away, the page gives no sign of its own.
  if (!shown && p.PagesDelivered() > 0)
    platform::ShowMessage(
        QStringLiteral("校准页已发送到打印机“%1”。").arg(p.Device().PrinterName()));
}

}  // namespace labelprint
