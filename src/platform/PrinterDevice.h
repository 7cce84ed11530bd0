#pragma once
// The printer as the program sees it: installed printers, the default
// printer, the device settings record (paper code, orientation code), the
// page geometry in device pixels and the document calls. One device prints
// through Qt's printer support (and so through CUPS); another writes a PDF
// file with a chosen resolution and unprintable strips, for users who print
// to a file and for tests.
//
// A document has exactly one painter; it lives from BeginDoc to EndDoc and
// everything drawn on the document goes through it. A document is written to
// a spool of the device's own and handed over whole in EndDoc: to the
// printer's queue, or in place of the PDF file. Every step reports failure,
// with the reason in LastError(); AbortDoc drops a document, nothing is
// printed or written.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;
class QPrinter;
class QPdfWriter;

namespace platform {

class Canvas;
class SafeFile;
class ExactPageBox;

// Standard paper-size codes of the device settings record (1 letter, 9 A4,
// 28 envelope C5 ...) and Qt page sizes.
QPageSize::PageSizeId PageSizeForPaperCode(int paperCode);
// 0 when the page size has no code.
int PaperCodeForPageSize(QPageSize::PageSizeId id);

// The paper code of a page of its own size (a roll label, for one): the
// size is the record's customSizeMm, width and height as the page stands.
constexpr int kPaperCodeCustom = 256;

// Orientation codes of the device settings record.
constexpr int kOrientationPortrait = 1;
constexpr int kOrientationLandscape = 2;

// The device settings record: which fields are present, the paper code and
// the orientation code.
struct DeviceSettings {
  enum Field : unsigned { PaperSizeField = 1u, OrientationField = 2u };
  unsigned fields = PaperSizeField | OrientationField;
  int paperCode = 9;
  int orientationCode = kOrientationPortrait;
  QSizeF customSizeMm;  // with paperCode kPaperCodeCustom only
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice();

  // Names of the installed printers; empty when there is none.
  virtual QStringList Printers() const = 0;
  // The printer this device prints on.
  virtual QString PrinterName() const = 0;
  // Selects an installed printer by name; false when it does not exist.
  virtual bool SelectPrinter(const QString &name) = 0;

  virtual DeviceSettings Settings() const = 0;
  // Applies the fields marked present. Not while a document is open.
  virtual void ApplySettings(const DeviceSettings &settings) = 0;

  // Geometry of the current settings, in device pixels.
  virtual QPoint PrintingOffset() const = 0;   // page edge to printable area
  virtual QSize PhysicalPageSize() const = 0;  // the whole sheet
  virtual QSize PrintableSize() const = 0;     // printable width and height
  virtual int LogicalDpiX() const = 0;
  virtual int LogicalDpiY() const = 0;
  // The strips along the page's edges where the device cannot put ink, in
  // inches (left, top, right, bottom): by default those outside the
  // printable area. A queue's own may be narrower than the margins its
  // printable area is given.
  virtual QMarginsF UnprintableInches() const;

  // What kind of device this is, for the few callers that act on it.
  // Whether shapes drawn on it stay exact for whatever prints them later (a
  // PDF file), rather than landing on the dots of a printer known now.
  virtual bool KeepsExactShapes() const { return false; }
  // Whether it only stands in for a printer that is not installed: a job
  // can be previewed on it, but not printed.
  virtual bool StandsInForPrinter() const { return false; }
  // Whether it prints on a queue of the printing system that the user
  // chooses (SelectPrinter, SelectDefaultPrinter, the print dialog); a PDF
  // file has no queue to choose.
  virtual bool ChoosesQueue() const { return false; }
  // Selects the system's default printer, or the first one; false when
  // there is none or the device has no queue to choose.
  virtual bool SelectDefaultPrinter() { return false; }
  // The paper the queue prints on by default, in millimetres as the page
  // stands; empty when the queue does not say (a raw queue) or there is none.
  virtual QSizeF QueuePaperMm() { return QSizeF(); }
  // The Qt printer the print dialog chooses on (the printer, paper, copies,
  // collation and two-sided printing are taken from it); nullptr when the
  // device has no queue to choose.
  virtual QPrinter *DialogPrinter() { return nullptr; }
  // Takes the resolution the chosen queue prints at, when it says one, so
  // that pictures and barcode bars can be laid on its dots; otherwise (and
  // on a device without a queue) the resolution stays as it is.
  virtual void FollowQueueResolution() {}

  // Document. The painter's origin is the corner of the printable area.
  // Each returns false when the document cannot go on or was not delivered,
  // with the reason in LastError().
  bool BeginDoc(const QString &title);
  bool NewPage();
  // Ends the pages: the painter ends, writing the document into the
  // device's spool (fonts included). Qt's fonts belong to the thread that
  // drew with them, so a document drawn on another thread than the one that
  // ends it ends its pages there; EndDoc or AbortDoc then hands the
  // document over or drops it. EndDoc and AbortDoc do it themselves when it
  // has not been done. False when the document could not be written.
  bool EndPages();
  bool EndDoc();
  void AbortDoc();
  // Why the last document call failed, a message naming the printer or file.
  const QString &LastError() const { return last_error_; }
  // What the user is told of a document that was cancelled part way: how
  // much of it the printer has already taken; empty when the device cannot
  // say (a document of a queue or file is delivered whole or not at all).
  virtual QString DeliveryNote() const { return QString(); }
  // Why Printers() is empty when it is not that none is installed (a
  // printing service that does not answer); empty otherwise.
  virtual QString NoPrinterReason() const { return QString(); }
  // Asked while the device waits for the printing service or hands it a
  // document; true stops the wait: the document is not delivered (EndDoc
  // is false with Cancelled() true) and a job the service holds is
  // cancelled. May be empty.
  std::function<bool()> CancelRequested;
  // Whether the last document ended by CancelRequested rather than a fault.
  bool Cancelled() const { return cancelled_; }
  // Called with the number of pages finished each time a page of the open
  // document is done (at NewPage and at a successful EndDoc); may be empty.
  std::function<void(int)> OnPageDone;
  bool Printing() const { return painter_ != nullptr; }
  // Pages begun in the open document, from 1; 0 when no document is open.
  int PageNumber() const { return Printing() ? page_number_ : 0; }
  // The painter of the open document, nullptr outside one.
  QPainter *Painter() const { return painter_.get(); }
  // A canvas on that painter, at the device's resolution; nullptr outside a
  // document and once its pages have ended.
  platform::Canvas *Canvas() const { return canvas_.get(); }

 protected:
  // The paint device of a document about to begin, with the title set;
  // nullptr with SetError called when it cannot begin. A paged device (a
  // PDF writer) or a page image of the device's own.
  virtual QPaintDevice *BeginDevice(const QString &title) = 0;
  // Ends the page drawn and starts the next one on the same painter; false
  // with SetError called when the page could not be finished.
  virtual bool TurnPage(QPainter &painter) = 0;
  // After the painter has ended: delivers the document; false with
  // SetError called when it was not delivered.
  virtual bool EndDevice() { return true; }
  // Drops the document begun.
  virtual void AbortDevice() {}
  // False with SetError called once the document can no longer be written.
  virtual bool DeviceOk() { return true; }
  void SetError(const QString &text) { last_error_ = text; }
  void SetCancelled() { cancelled_ = true; }

 private:
  bool EndPainter();

  QString last_error_;
  bool cancelled_ = false;
  std::unique_ptr<QPainter> painter_;
  bool pages_ended_ = false;  // EndPages has ended the painter
  bool pages_written_ = false;
  std::unique_ptr<platform::Canvas> canvas_;
  int page_number_ = 0;
};

// How long a request to the printing service may go unanswered before it is
// given up with a message: 60 s, or the whole seconds of the environment
// variable TARVEL_CUPS_TIMEOUT, or what the setter chose (tests). The event
// loop is served while a request waits.
int SchedulerTimeoutMs();
void SetSchedulerTimeoutMs(int milliseconds);

// Prints through Qt's printer support: the printers CUPS offers. Every
// request to the printing service has a time limit (SchedulerTimeoutMs):
// the service is asked first on a connection of our own, and Qt's printer
// support is used only when it answers.
class SystemPrinterDevice : public PrinterDevice {
 public:
  // The system's default printer, or the first one, or none.
  SystemPrinterDevice();
  ~SystemPrinterDevice() override;

  QStringList Printers() const override;
  QString PrinterName() const override;
  bool SelectPrinter(const QString &name) override;
  DeviceSettings Settings() const override;
  void ApplySettings(const DeviceSettings &settings) override;
  QPoint PrintingOffset() const override;
  QSize PhysicalPageSize() const override;
  QSize PrintableSize() const override;
  QMarginsF UnprintableInches() const override;
  int LogicalDpiX() const override;
  int LogicalDpiY() const override;

  bool ChoosesQueue() const override { return true; }
  // The Qt printer, for the print dialog.
  QPrinter &QtPrinter() { return *printer_; }
  QPrinter *DialogPrinter() override { return printer_.get(); }
  void FollowQueueResolution() override;

  // Whether the printer's queue exists and accepts jobs; false with the
  // reason in LastError().
  bool CheckQueue();
  bool SelectDefaultPrinter() override;
  QString NoPrinterReason() const override { return unanswered_; }
  QSizeF QueuePaperMm() override;

 protected:
  QPaintDevice *BeginDevice(const QString &title) override;
  bool TurnPage(QPainter &painter) override;
  bool EndDevice() override;
  void AbortDevice() override;
  bool DeviceOk() override;

 private:
  QString Failure(const QString &reason) const;
  // Whether the printing service answers (or is not there at all, which Qt
  // finds out at once); false with the reason in NoPrinterReason().
  bool ServiceAnswers() const;

  mutable QString unanswered_;
  std::unique_ptr<QPrinter> printer_;
  QPageSize requested_size_;  // the paper last asked for by ApplySettings
  QString title_;
  std::unique_ptr<SafeFile> spool_;
  std::unique_ptr<ExactPageBox> box_;  // between the writer and the spool
  std::unique_ptr<QPdfWriter> writer_;
};

// Writes a PDF file. Its one "printer" is the file; the resolution and the
// unprintable strips are chosen by whoever creates it, so that a PDF page has
// the geometry of a real printer's page. The file is replaced only by a
// complete document (see SafeFile).
class PdfFileDevice : public PrinterDevice {
 public:
  explicit PdfFileDevice(QString fileName, int resolution = 600,
                         QMarginsF unprintableInches = QMarginsF());
  ~PdfFileDevice() override;

  QStringList Printers() const override;
  QString PrinterName() const override;
  bool SelectPrinter(const QString &name) override;
  DeviceSettings Settings() const override;
  void ApplySettings(const DeviceSettings &settings) override;
  QPoint PrintingOffset() const override;
  QSize PhysicalPageSize() const override;
  QSize PrintableSize() const override;
  int LogicalDpiX() const override;
  int LogicalDpiY() const override;
  bool KeepsExactShapes() const override { return true; }

  const QString &FileName() const { return file_name_; }

 protected:
  QPaintDevice *BeginDevice(const QString &title) override;
  bool TurnPage(QPainter &painter) override;
  bool EndDevice() override;
  void AbortDevice() override;
  bool DeviceOk() override;

 private:
  QPageLayout Layout() const;
  // Works out the page's geometry in pixels, asked for at every font change
  // of a job, once for each setting.
  void MeasurePage();

  QString file_name_;
  int resolution_;
  QMarginsF unprintable_;
  DeviceSettings settings_;
  QRect paint_rect_;
  QSize full_size_;
  std::unique_ptr<SafeFile> file_;
  std::unique_ptr<ExactPageBox> box_;  // between the writer and the file
  std::unique_ptr<QPdfWriter> writer_;
};

// Stands in for the printer while a job is previewed on a machine with no
// printer installed: an A4 (or the job's) page at 600 dpi. It prints
// nothing; the preview saves such a job as a PDF file instead.
class VirtualPrinterDevice : public PdfFileDevice {
 public:
  VirtualPrinterDevice();
  QString PrinterName() const override;
  bool StandsInForPrinter() const override { return true; }

 protected:
  QPaintDevice *BeginDevice(const QString &title) override;
};

// The program's printer, like the one printer object of the desktop
// platform: the device a print object prints on unless it is given another
// one, and the one the settings put on the chosen queue. Created on first
// use as a SystemPrinterDevice.
PrinterDevice &Printer();
// Replaces the program's printer (the program's start-up, tests of the
// whole program); returns the previous one. An empty pointer brings back a
// system printer on next use.
std::unique_ptr<PrinterDevice> SetPrinter(std::unique_ptr<PrinterDevice> device);

}  // namespace platform
