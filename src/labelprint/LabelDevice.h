#pragma once
// The device a label job goes to: the printer the user chose in the settings
// (or the system's default one), and a virtual 600 dpi device for previews
// on a machine with no printer installed.
#include <QString>
#include <memory>

#include "labelprint/LabelStock.h"

namespace platform {
class PrinterDevice;
}

namespace labelprint {

// While it lives, a previewed job on a machine with no printer installed is
// laid out on a virtual device (an A4 or the stock's page at 600 dpi)
// instead of being refused; a job without preview is left alone, and still
// says "打印机没有安装.".
class NoPrinterPreview {
 public:
  explicit NoPrinterPreview(bool preview);
  ~NoPrinterPreview();
  NoPrinterPreview(const NoPrinterPreview &) = delete;
  NoPrinterPreview &operator=(const NoPrinterPreview &) = delete;
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  std::unique_ptr<platform::PrinterDevice> kept_;
};

// Puts the program's printer on the queue of that name for a job on the
// stock; an empty name means the system's default printer. Asks before a
// job that would go wrong: a queue that has gone (print on the default
// printer, or 取消), and a stock whose page is not the paper the queue
// prints on (a roll on a queue of A4 sheets, an A4 sheet on a roll queue).
// Only a system printer is switched: a PDF file standing in for the printer
// stays as it is. False when the user chose 取消.
bool UseChosenPrinter(const QString &queue, const LabelStock &stock = DefaultStock());

// The calibration page of the options' stock as a job of its own: printed,
// or previewed (with "存为PDF") when asked or when no printer is installed.
void RunCalibrationJob(const LabelJobOptions &options, bool preview);

}  // namespace labelprint
