#pragma once
// The device a label job goes to: the printer the user chose in the settings
// (or the system's default one), and a virtual 600 dpi device for previews
// on a machine with no printer installed.
#include <QString>
#include <memory>

#include "labelprint/LabelStock.h"

class TMWPrintObject;

namespace platform {
class PrinterDevice;
}

namespace labelprint {

// While it lives, a previewed job of the print object on a machine with no
// printer installed is laid out on a virtual device (an A4 or the stock's
// page at 600 dpi) instead of being refused; a job without preview is left
// alone, and still says "打印机没有安装.". The print object gets back the
// device it had when this ends; it must outlive this.
class NoPrinterPreview {
 public:
  NoPrinterPreview(TMWPrintObject &printObject, bool preview);
  ~NoPrinterPreview();
  NoPrinterPreview(const NoPrinterPreview &) = delete;
  NoPrinterPreview &operator=(const NoPrinterPreview &) = delete;
  bool Active() const { return device_ != nullptr; }

 private:
  TMWPrintObject &print_object_;
  std::unique_ptr<platform::PrinterDevice> device_;
  platform::PrinterDevice *kept_ = nullptr;
};

// Puts the program's printer on the queue of that name for a job on the
// stock; an empty name means the system's default printer. Asks before a
// job that would go wrong: a queue that has gone (print on the default
// printer, or 取消), and a stock whose page is not the paper the queue
// prints on (a roll on a queue of A4 sheets, an A4 sheet on a roll queue).
// Only a system printer is switched: a PDF file standing in for the printer
// stays as it is. False when the user chose 取消.
bool UseChosenPrinter(const QString &queue, const LabelStock &stock = DefaultStock());

// A label printer prints roll labels only: for a sheet stock the user is
// told so and offered the first roll stock (the others are chosen in the
// settings); true with `stock` a roll stock, false when the user chose 取消.
bool RollStockForLabelPrinter(const QString &printerName, LabelStock &stock);

// The calibration page of the options' stock (for a roll, a run of ten
// labels numbered 1 to 10) as a job of its own: printed,
// or previewed (with "存为PDF") when asked or when no printer is installed.
// On `device` when given (a label printer), else on the program's printer.
void RunCalibrationJob(const LabelJobOptions &options, bool preview,
                       platform::PrinterDevice *device = nullptr);

}  // namespace labelprint
