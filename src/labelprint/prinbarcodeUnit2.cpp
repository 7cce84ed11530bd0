#include "labelprint/prinbarcodeUnit2.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>

#include "barcode/pBarCode.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelReadBack.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"

namespace labelprint {

TpribarcodeForm2::TpribarcodeForm2(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("打印预览："));
  setFixedSize(405, 288);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);

  BarCode1 = new barcode::TBarCode(this);
  BarCode1->setGeometry(80, 189, 231, 41);
  ConfigureLabelBarcode(*BarCode1);

  BitBtn4 = new QPushButton(QStringLiteral("打印一批"), this);
  BitBtn4->setGeometry(8, 240, 75, 25);
  BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
  BitBtn2->setGeometry(312, 240, 75, 25);
  connect(BitBtn4, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { BitBtn4Click(); }); });
  connect(BitBtn2, &QPushButton::clicked, this, &TpribarcodeForm2::BitBtn2Click);

  Timer1 = new QTimer(this);
  Timer1->setInterval(5);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this,
          [this] { platform::RunGuarded([this] { Timer1Timer(); }); });

  PrintObject = std::make_unique<TMWPrintObject>();
  ConfigureLabelPrintObject(*PrintObject);
  MWPrintObject1 = PrintObject.get();
  Image2 = &Image2Picture;

  if (QScreen *screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

TpribarcodeForm2::~TpribarcodeForm2() {
  // A batch stopped by a refused barcode leaves its job open; end it here so
  // that its progress window and pages go with this window.
  if (PrintObject && PrintObject->PrintingStatus()) PrintObject->Abort();
}

void TpribarcodeForm2::UseDevice(std::unique_ptr<platform::PrinterDevice> device) {
  Device = std::move(device);
  PrintObject->SetDevice(Device.get());
}

void TpribarcodeForm2::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  BarCode1->SetTextPosition(Fbarformated ? barcode::tpBottomLeft : barcode::tpBottomCenter);
  Timer1->start();
}

void TpribarcodeForm2::Timer1Timer() {
  Timer1->stop();
  BitBtn4Click();
  close();
}

void TpribarcodeForm2::BitBtn4Click() {
  if (running_) return;
  // A preview works without a printer installed; printing still needs one.
  NoPrinterPreview virtualDevice(*PrintObject, FPreview);
  // Every label's barcode read back before anything is sent: a label
  // printer is sent each label as it prints, so its job is read back whole
  // first; a file or a queue takes the document at its end, so each label
  // is read back as the job lays it out.
  auto printAnyway = [this](const ReadBackProblem &p, int more) {
    return platform::Ask(
        p.Message(RecordNames.value(p.label)) +
            (more > 0 ? QStringLiteral("\n另有 %1 个标签的条码也读不出。").arg(more) : QString()) +
            QStringLiteral("\n\n仍然打印吗？选“取消”什么也不发送。"),
        QStringLiteral("提示："), QStringLiteral("仍然打印"), QStringLiteral("取消"));
  };
  std::unique_ptr<LabelReadBackStep> readBack;
  if (VerifyBarcodes) {
    if (!FPreview && SendsAsItPrints(PrintObject->Device())) {
      const ReadBackResult check = ReadBackJob(*this, PrintObject->Device());
      if (!check.problems.empty() &&
          !printAnyway(check.problems.front(), int(check.problems.size()) - 1)) {
        LabelsPrinted = 0;
        return;
      }
    } else {
      readBack = std::make_unique<LabelReadBackStep>(*this);
      // A preview shows them framed; a print asks.
      readBack->OnProblem = [this, printAnyway](const ReadBackProblem &p) {
        return FPreview || printAnyway(p, 0);
      };
    }
  }
  readBack_ = readBack.get();
  running_ = true;
  try {
    RunBatch();
  } catch (const platform::Exception &e) {
    running_ = false;
    readBack_ = nullptr;
    if (e.Kind() != platform::ErrorKind::Cancelled || !readBack) throw;
    // 取消 for a label that does not read: nothing was sent.
    if (PrintObject->PrintingStatus()) PrintObject->Abort();
    LabelsPrinted = 0;
    return;
  } catch (...) {
    running_ = false;
    readBack_ = nullptr;
    throw;
  }
  running_ = false;
  readBack_ = nullptr;
  if (!FPreview && PrintObject->CancelledByUser()) {
    const int pages = PrintObject->PagesDelivered();
    const int left = static_cast<int>(aabb.size()) - LabelsPrinted;
    platform::ShowMessage(
        pages > 0 ? QStringLiteral(
                        "打印已取消：已发送 %1 页（%2 个标签）到打印机，另有 %3 个标签没有打印。")
                        .arg(pages)
                        .arg(LabelsPrinted)
                        .arg(left)
                  : QStringLiteral("打印已取消：没有发送任何一页到打印机，%1 个标签都没有打印。")
                        .arg(left));
  }
}

void TpribarcodeForm2::BitBtn2Click() {
  if (running_) {
    // Stopped at the next label (the pages finished go to the printer), or
    // while the job starts and waits for the printing service.
    if (PrintObject->PrintingStatus() || !JobStarted) PrintObject->OnCancelPrint();
    return;
  }
  close();
}

void TpribarcodeForm2::reject() {
  if (running_) {
    BitBtn2Click();
    return;
  }
  QDialog::reject();
}

void TpribarcodeForm2::closeEvent(QCloseEvent *event) {
  if (running_) {
    event->ignore();
    BitBtn2Click();
    return;
  }
  QDialog::closeEvent(event);
}

void TpribarcodeForm2::FinishLabelJob() {
  // Labels whose barcode does not read back, framed in the preview.
  if (readBack_)
    for (const ReadBackProblem &p : readBack_->Problems())
      PrintObject->PreviewMarks.push_back({p.page + 1, p.cell});
  LabelLayout::FinishLabelJob();
  show();
  raise();
  activateWindow();
}

}  // namespace labelprint
