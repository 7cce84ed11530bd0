#pragma once
// A thermal label printer spoken to in its own language (TSPL or ZPL II),
// with no driver between. Each page of a document is one label: it is drawn
// at the printer's resolution into a page image by the same drawing code as
// the preview and the PDF, taken to dots (ink or none, no grey) and written
// to the printer's connection as one bitmap. A label that repeats the one
// before it goes as the printer's copy count.
//
// Before the first byte, a printer that can answer on its connection is
// asked for its state: out of paper, head open or paused stop the job with
// nothing sent. A printer that does not answer in time is printed to, and
// the user is told that its state is unknown.
#include <QImage>
#include <memory>

#include "platform/LabelCommands.h"
#include "platform/PrinterDevice.h"

namespace platform {

class LabelConnection;

// What a printer said of its state: empty when it may print, otherwise why
// not. `answered` is false when nothing usable came back.
struct LabelPrinterState {
  bool answered = false;
  QString problem;
};
// Reads the answer to TSPL's <ESC>!? (one status byte).
LabelPrinterState ReadTsplStatus(const QByteArray &answer);
// Reads the answer to ZPL's ~HS (three strings between STX and ETX).
LabelPrinterState ReadZplStatus(const QByteArray &answer);

class LabelPrinterDevice : public PrinterDevice {
 public:
  explicit LabelPrinterDevice(LabelPrinterProfile profile);
  ~LabelPrinterDevice() override;

  QStringList Printers() const override { return {PrinterName()}; }
  QString PrinterName() const override;
  bool SelectPrinter(const QString &name) override { return name == PrinterName(); }
  DeviceSettings Settings() const override { return settings_; }
  void ApplySettings(const DeviceSettings &settings) override;
  QPoint PrintingOffset() const override { return QPoint(); }
  QSize PhysicalPageSize() const override { return page_size_; }
  QSize PrintableSize() const override { return PhysicalPageSize(); }
  int LogicalDpiX() const override { return profile_.dpi; }
  int LogicalDpiY() const override { return profile_.dpi; }
  QString DeliveryNote() const override;

  const LabelPrinterProfile &Profile() const { return profile_; }
  // Labels the printer has taken in the last document, copies counted.
  int LabelsSent() const { return labels_sent_; }

 protected:
  QPaintDevice *BeginDevice(const QString &title) override;
  bool TurnPage(QPainter &painter) override;
  bool EndDevice() override;
  void AbortDevice() override;

 private:
  QSizeF LabelMm() const;
  static QSize PageSizeOf(const QSizeF &mm, int dpi);
  // Asks a printer that can answer for its state; false with SetError
  // called when it must not print.
  bool CheckState();
  // Takes the finished page: folds it into the label waiting, or writes
  // that one and keeps this.
  bool TakePage();
  bool WritePending();
  QString Failure(const QString &cause) const;

  LabelPrinterProfile profile_;
  DeviceSettings settings_;
  QSize page_size_;
  QImage page_;
  std::unique_ptr<LabelConnection> connection_;
  std::unique_ptr<LabelCommandWriter> writer_;
  QByteArray out_;
  LabelDots pending_;
  int pending_copies_ = 0;
  bool job_started_ = false;
  int labels_sent_ = 0;
};

}  // namespace platform
