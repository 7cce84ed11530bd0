#pragma once
// The label print window: shown modally by the main window with a list of
// label descriptors, it runs the whole batch by itself 5 ms after it is shown,
// previews or prints, and closes itself.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "labelprint/LabelLayout.h"
#include "platform/Picture.h"

class QPushButton;

namespace platform {
class PrinterDevice;
}

namespace labelprint {

class LabelReadBackStep;

class TpribarcodeForm2 : public QDialog, public LabelLayout {
  Q_OBJECT
 public:
  explicit TpribarcodeForm2(QWidget *parent = nullptr);
  ~TpribarcodeForm2() override;

  barcode::TBarCode *BarCodeSample() const { return BarCode1; }
  QPushButton *BitBtn4 = nullptr;         // "打印一批"
  QPushButton *BitBtn2 = nullptr;         // "取消"
  platform::Picture Image2Picture{0, 0};  // hidden scratch picture, 344 x 142 when drawn
  QTimer *Timer1 = nullptr;
  // A device of the window's own for its job (a label printer), given to
  // the print object; it outlives the print object. Empty: the program's
  // printer.
  std::unique_ptr<platform::PrinterDevice> Device;
  std::unique_ptr<TMWPrintObject> PrintObject;
  // Gives the job its own device.
  void UseDevice(std::unique_ptr<platform::PrinterDevice> device);

  void BitBtn4Click();
  // "取消" (also Esc and closing the window): while the batch runs it asks
  // to stop the job, as the progress window's "取消" does; otherwise it
  // closes the window.
  void BitBtn2Click();
  void Timer1Timer();
  void FinishLabelJob() override;
  void reject() override;
  // Whether the batch is running (取消 then stops it).
  bool Running() const { return running_; }
  // Every label's barcode read back before anything is sent: one that does
  // not read is named, with 仍然打印 and 取消 (a preview frames it in red).
  bool VerifyBarcodes = true;
  // The records the labels come from, by name, in the order of aabb (may be
  // shorter): a label that does not read is named by it, else by its code.
  QStringList RecordNames;

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  bool running_ = false;                   // the batch is running
  LabelReadBackStep *readBack_ = nullptr;  // while the batch runs
};

}  // namespace labelprint
