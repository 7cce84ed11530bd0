#include "platform/PrinterDevice.h"

#include <cups/cups.h>

#include <cmath>

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Canvas.h"
#include "platform/SafeFile.h"

namespace platform {

QPageSize::PageSizeId PageSizeForPaperCode(int paperCode) {
  // Folio (8.5 x 13 in) has a code of its own but no Qt name; the German
  // legal fan-fold is the same sheet.
  if (paperCode == 14) return QPageSize::FanFoldGermanLegal;
  return QPageSize::id(paperCode);
}

int PaperCodeForPageSize(QPageSize::PageSizeId id) {
  if (id == QPageSize::FanFoldGermanLegal) return 14;
  if (id == QPageSize::Custom) return 0;
  return QPageSize(id).windowsId();
}

namespace {

QPageLayout::Orientation OrientationOf(int code) {
  return code == kOrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int OrientationCode(QPageLayout::Orientation o) {
  return o == QPageLayout::Landscape ? kOrientationLandscape : kOrientationPortrait;
}

bool CustomPage(const DeviceSettings &s) {
  return s.paperCode == kPaperCodeCustom && s.customSizeMm.width() > 0 &&
         s.customSizeMm.height() > 0;
}

// A page of its own size, portrait whichever side is longer, so that the
// orientation code does not turn it.
QPageSize CustomPageSize(const QSizeF &mm) {
  return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

}  // namespace

// ---------------------------------------------------------------- document

PrinterDevice::~PrinterDevice() = default;

bool PrinterDevice::BeginDoc(const QString &title) {
  if (painter_) return false;
  last_error_.clear();
  QPagedPaintDevice *device = BeginDevice(title);
  if (!device) {
    if (last_error_.isEmpty())
      SetError(QStringLiteral("打印机“%1”无法开始打印。").arg(PrinterName()));
    return false;
  }
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(device)) {
    AbortDevice();
    SetError(QStringLiteral("打印机“%1”无法开始打印。").arg(PrinterName()));
    return false;
  }
  painter_ = std::move(painter);
  canvas_ = std::make_unique<platform::Canvas>(painter_.get());
  device_ = device;
  page_number_ = 1;
  return true;
}

bool PrinterDevice::NewPage() {
  if (!painter_) return false;
  if (!DeviceOk()) return false;
  if (canvas_) canvas_->FlushText();  // text held for the page goes on it
  if (!device_->newPage()) {
    SetError(QStringLiteral("打印机“%1”无法开始新的一页。").arg(PrinterName()));
    return false;
  }
  if (OnPageDone) OnPageDone(page_number_);
  ++page_number_;
  return true;
}

bool PrinterDevice::EndPainter() {
  canvas_.reset();
  const bool ended = painter_->end();
  painter_.reset();
  device_ = nullptr;
  page_number_ = 0;
  return ended;
}

bool PrinterDevice::EndDoc() {
  if (!painter_) return false;
  const int pages = page_number_;
  if (!EndPainter() || !DeviceOk()) {
    if (last_error_.isEmpty())
      SetError(QStringLiteral("打印机“%1”无法完成打印。").arg(PrinterName()));
    AbortDevice();
    return false;
  }
  if (!EndDevice()) return false;
  if (OnPageDone) OnPageDone(pages);
  return true;
}

void PrinterDevice::AbortDoc() {
  if (!painter_) return;
  EndPainter();
  AbortDevice();
}

// ---------------------------------------------------------- system printer

SystemPrinterDevice::SystemPrinterDevice() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (!all.isEmpty()) info = all.first();
  }
  printer_ = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                           : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  FollowQueueResolution();
}

SystemPrinterDevice::~SystemPrinterDevice() {
  AbortDoc();
}

QStringList SystemPrinterDevice::Printers() const {
  return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinterDevice::PrinterName() const {
  return printer_->printerName();
}

bool SystemPrinterDevice::SelectPrinter(const QString &name) {
  if (Printing() || !Printers().contains(name)) return false;
  printer_->setPrinterName(name);
  FollowQueueResolution();
  return true;
}

bool SystemPrinterDevice::SelectDefaultPrinter() {
  if (Printing()) return false;
  const QStringList names = Printers();
  if (names.isEmpty()) return false;
  const QString preferred = QPrinterInfo::defaultPrinterName();
  printer_->setPrinterName(names.contains(preferred) ? preferred : names.first());
  FollowQueueResolution();
  return true;
}

DeviceSettings SystemPrinterDevice::Settings() const {
  DeviceSettings s;
  const QPageLayout layout = printer_->pageLayout();
  s.paperCode = PaperCodeForPageSize(layout.pageSize().id());
  s.orientationCode = OrientationCode(layout.orientation());
  return s;
}

void SystemPrinterDevice::ApplySettings(const DeviceSettings &settings) {
  if (Printing()) return;
  if ((settings.fields & DeviceSettings::PaperSizeField) && CustomPage(settings)) {
    printer_->setPageSize(CustomPageSize(settings.customSizeMm));
    printer_->setPageOrientation(QPageLayout::Portrait);
    return;
  }
  if (settings.fields & DeviceSettings::PaperSizeField) {
    const QPageSize::PageSizeId id = PageSizeForPaperCode(settings.paperCode);
    if (id != QPageSize::Custom) printer_->setPageSize(QPageSize(id));
  }
  if (settings.fields & DeviceSettings::OrientationField)
    printer_->setPageOrientation(OrientationOf(settings.orientationCode));
}

QPoint SystemPrinterDevice::PrintingOffset() const {
  const QRect paper = printer_->paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer_->pageRect(QPrinter::DevicePixel).toRect();
  return page.topLeft() - paper.topLeft();
}

QSize SystemPrinterDevice::PhysicalPageSize() const {
  return printer_->paperRect(QPrinter::DevicePixel).toRect().size();
}

QSize SystemPrinterDevice::PrintableSize() const {
  return printer_->pageRect(QPrinter::DevicePixel).toRect().size();
}

int SystemPrinterDevice::LogicalDpiX() const {
  return printer_->logicalDpiX();
}
int SystemPrinterDevice::LogicalDpiY() const {
  return printer_->logicalDpiY();
}

// The printer's queue name and instance ("name/instance").
namespace {
struct QueueName {
  QByteArray name, instance;
  explicit QueueName(const QString &printer) {
    const QByteArray full = printer.toUtf8();
    const int slash = full.indexOf('/');
    name = slash < 0 ? full : full.left(slash);
    if (slash >= 0) instance = full.mid(slash + 1);
  }
};

// Why the scheduler refused the last request, in words for the user.
QString CupsReason() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return QStringLiteral("打印队列不存在（可能已被删除）");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return QStringLiteral("打印队列不接受新的打印任务");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return QStringLiteral("打印服务没有运行或连接已断开");
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
      return QStringLiteral("没有在这台打印机上打印的权限");
    default:
      break;
  }
  const char *text = cupsLastErrorString();
  return text && *text ? QString::fromUtf8(text) : QStringLiteral("打印服务报告错误");
}
}  // namespace

QString SystemPrinterDevice::Failure(const QString &reason) const {
  return QStringLiteral("打印机“%1”无法打印：%2。").arg(PrinterName(), reason);
}

namespace {
// The resolution a queue prints at by default in dots per inch; 0 when the
// queue is unknown or does not say (a raw queue).
int QueueResolution(const QString &printer) {
  if (printer.isEmpty()) return 0;
  const QueueName queue(printer);
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.name.constData(),
                                       queue.instance.isEmpty() ? nullptr
                                                                : queue.instance.constData());
  if (!dest) return 0;
  int dpi = 0;
  if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    ipp_attribute_t *found =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (found && ippGetValueTag(found) == IPP_TAG_RESOLUTION) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      const int x = ippGetResolution(found, 0, &y, &units);
      dpi = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(x * 2.54)) : x;
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return dpi >= 72 && dpi <= 4800 ? dpi : 0;
}
}  // namespace

void SystemPrinterDevice::FollowQueueResolution() {
  if (Printing()) return;
  const int dpi = QueueResolution(PrinterName());
  if (dpi > 0 && dpi != printer_->resolution()) printer_->setResolution(dpi);
}

bool SystemPrinterDevice::CheckQueue() {
  if (PrinterName().isEmpty()) {
    SetError(QStringLiteral("打印机没有安装."));
    return false;
  }
  const QueueName queue(PrinterName());
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.name.constData(),
                                       queue.instance.isEmpty() ? nullptr
                                                                : queue.instance.constData());
  if (!dest) {
    const ipp_status_t status = cupsLastError();
    SetError(Failure(status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND
                         ? QStringLiteral("打印队列不存在（可能已被删除）")
                         : CupsReason()));
    return false;
  }
  const char *accepting =
      cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const QString message = QString::fromUtf8(
      cupsGetOption("printer-state-message", dest->num_options, dest->options));
  cupsFreeDests(1, dest);
  if (accepting && qstrcmp(accepting, "false") == 0) {
    SetError(Failure(message.isEmpty()
                         ? QStringLiteral("打印队列不接受新的打印任务")
                         : QStringLiteral("打印队列不接受新的打印任务（%1）").arg(message)));
    return false;
  }
  return true;
}

QPagedPaintDevice *SystemPrinterDevice::BeginDevice(const QString &title) {
  if (!CheckQueue()) return nullptr;
  // The document is spooled to a nameless file of its own and sent whole
  // when it ends; nothing is left in the temporary folder whatever happens.
  spool_ = SafeFile::Scratch();
  if (!spool_->open(QIODevice::WriteOnly)) {
    SetError(Failure(spool_->errorString()));
    spool_.reset();
    return nullptr;
  }
  title_ = title;
  writer_ = std::make_unique<QPdfWriter>(spool_.get());
  writer_->setResolution(printer_->resolution());
  writer_->setPageLayout(printer_->pageLayout());
  writer_->setTitle(title);
  return writer_.get();
}

bool SystemPrinterDevice::DeviceOk() {
  if (spool_ && spool_->Failed()) {
    SetError(Failure(spool_->errorString()));
    return false;
  }
  return true;
}

void SystemPrinterDevice::AbortDevice() {
  writer_.reset();
  spool_.reset();
}

bool SystemPrinterDevice::EndDevice() {
  writer_.reset();
  const std::unique_ptr<SafeFile> spool = std::move(spool_);
  if (!spool) return false;
  if (spool->Failed()) {
    SetError(Failure(spool->errorString()));
    return false;
  }

  // What the print dialog chose and the document does not carry itself.
  // Pages are chosen when the document is made, so no page list is sent.
  cups_option_t *options = nullptr;
  int count = 0;
  const int copies = printer_->copyCount();
  if (copies > 1) {
    count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
    count = cupsAddOption("multiple-document-handling",
                          printer_->collateCopies() ? "separate-documents-collated-copies"
                                                    : "separate-documents-uncollated-copies",
                          count, &options);
  }
  switch (printer_->duplex()) {
    case QPrinter::DuplexNone:
      count = cupsAddOption("sides", "one-sided", count, &options);
      break;
    case QPrinter::DuplexLongSide:
      count = cupsAddOption("sides", "two-sided-long-edge", count, &options);
      break;
    case QPrinter::DuplexShortSide:
      count = cupsAddOption("sides", "two-sided-short-edge", count, &options);
      break;
    case QPrinter::DuplexAuto:
      break;
  }
  const QPageSize size = printer_->pageLayout().pageSize();
  if (size.id() != QPageSize::Custom)
    count = cupsAddOption("media", size.key().toUtf8().constData(), count, &options);

  const QueueName queue(PrinterName());
  const QByteArray title = title_.isEmpty() ? QByteArrayLiteral("tarvel") : title_.toUtf8();
  bool sent = false;
  http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr);
  if (!http) {
    SetError(Failure(QStringLiteral("打印服务没有运行或无法连接")));
  } else {
    const int job = cupsCreateJob(http, queue.name.constData(), title.constData(), count, options);
    if (job <= 0) {
      // The queue's own state says best why (gone, or taking no jobs).
      const QString reason = CupsReason();
      if (CheckQueue()) SetError(Failure(reason));
    } else {
      if (cupsStartDocument(http, queue.name.constData(), job, title.constData(),
                            CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE) {
        const bool written = spool->ReadBack([http](const char *data, qint64 size) {
          return cupsWriteRequestData(http, data, size_t(size)) == HTTP_STATUS_CONTINUE;
        });
        const ipp_status_t finished = cupsFinishDocument(http, queue.name.constData());
        sent = written && finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
      }
      if (!sent) {
        SetError(Failure(spool->Failed() ? spool->errorString() : CupsReason()));
        cupsCancelJob2(http, queue.name.constData(), job, 0);
      }
    }
    httpClose(http);
  }
  cupsFreeOptions(count, options);
  return sent;
}

// ---------------------------------------------------------------- PDF file

PdfFileDevice::PdfFileDevice(QString fileName, int resolution, QMarginsF unprintableInches)
    : file_name_(std::move(fileName)), resolution_(resolution), unprintable_(unprintableInches) {}

PdfFileDevice::~PdfFileDevice() {
  AbortDoc();
}

QStringList PdfFileDevice::Printers() const {
  return {PrinterName()};
}

QString PdfFileDevice::PrinterName() const {
  return QStringLiteral("PDF");
}

bool PdfFileDevice::SelectPrinter(const QString &name) {
  return name == PrinterName();
}

DeviceSettings PdfFileDevice::Settings() const {
  return settings_;
}

void PdfFileDevice::ApplySettings(const DeviceSettings &settings) {
  if (Printing()) return;
  if ((settings.fields & DeviceSettings::PaperSizeField) && CustomPage(settings)) {
    settings_.paperCode = kPaperCodeCustom;
    settings_.customSizeMm = settings.customSizeMm;
    settings_.orientationCode = kOrientationPortrait;
    return;
  }
  if ((settings.fields & DeviceSettings::PaperSizeField) &&
      PageSizeForPaperCode(settings.paperCode) != QPageSize::Custom) {
    settings_.paperCode = settings.paperCode;
    settings_.customSizeMm = QSizeF();
  }
  if (settings.fields & DeviceSettings::OrientationField)
    settings_.orientationCode = settings.orientationCode == kOrientationLandscape
                                    ? kOrientationLandscape
                                    : kOrientationPortrait;
}

QPageLayout PdfFileDevice::Layout() const {
  if (CustomPage(settings_))
    return QPageLayout(CustomPageSize(settings_.customSizeMm), QPageLayout::Portrait, unprintable_,
                       QPageLayout::Inch);
  return QPageLayout(QPageSize(PageSizeForPaperCode(settings_.paperCode)),
                     OrientationOf(settings_.orientationCode), unprintable_, QPageLayout::Inch);
}

QPoint PdfFileDevice::PrintingOffset() const {
  return Layout().paintRectPixels(resolution_).topLeft();
}

QSize PdfFileDevice::PhysicalPageSize() const {
  return Layout().fullRectPixels(resolution_).size();
}

QSize PdfFileDevice::PrintableSize() const {
  return Layout().paintRectPixels(resolution_).size();
}

int PdfFileDevice::LogicalDpiX() const {
  return resolution_;
}
int PdfFileDevice::LogicalDpiY() const {
  return resolution_;
}

QPagedPaintDevice *PdfFileDevice::BeginDevice(const QString &title) {
  file_ = std::make_unique<SafeFile>(file_name_);
  if (!file_->open(QIODevice::WriteOnly)) {
    SetError(file_->errorString());
    file_.reset();
    return nullptr;
  }
  writer_ = std::make_unique<QPdfWriter>(file_.get());
  writer_->setResolution(resolution_);
  writer_->setTitle(title);
  writer_->setPageLayout(Layout());
  return writer_.get();
}

bool PdfFileDevice::DeviceOk() {
  if (file_ && file_->Failed()) {
    SetError(file_->errorString());
    return false;
  }
  return true;
}

void PdfFileDevice::AbortDevice() {
  writer_.reset();
  file_.reset();
}

bool PdfFileDevice::EndDevice() {
  writer_.reset();
  const std::unique_ptr<SafeFile> file = std::move(file_);
  if (!file) return false;
  if (!file->Commit()) {
    SetError(file->errorString());
    return false;
  }
  return true;
}

// ------------------------------------------------------- virtual printer

VirtualPrinterDevice::VirtualPrinterDevice() : PdfFileDevice(QString(), 600) {}

QString VirtualPrinterDevice::PrinterName() const { return QStringLiteral("虚拟打印机"); }

QPagedPaintDevice *VirtualPrinterDevice::BeginDevice(const QString &) {
  SetError(QStringLiteral("打印机没有安装."));
  return nullptr;
}

// ------------------------------------------------------- program's printer

namespace {
std::unique_ptr<PrinterDevice> &CurrentPrinter() {
  static std::unique_ptr<PrinterDevice> printer;
  return printer;
}
}  // namespace

PrinterDevice &Printer() {
  auto &printer = CurrentPrinter();
  if (!printer) {
    printer = std::make_unique<SystemPrinterDevice>();
    // Qt's printer must go before the application object does, not at exit.
    static bool routineAdded = false;
    if (!routineAdded) {
      routineAdded = true;
      qAddPostRoutine([] { CurrentPrinter().reset(); });
    }
  }
  return *printer;
}

std::unique_ptr<PrinterDevice> SetPrinter(std::unique_ptr<PrinterDevice> device) {
  auto previous = std::move(CurrentPrinter());
  CurrentPrinter() = std::move(device);
  return previous;
}

}  // namespace platform
