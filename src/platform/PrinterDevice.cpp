#include "platform/PrinterDevice.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/Canvas.h"
#include "platform/ExactPageBox.h"
#include "platform/LabelConnection.h"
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

QMarginsF PrinterDevice::UnprintableInches() const {
  const int dpiX = LogicalDpiX(), dpiY = LogicalDpiY();
  const QPoint at = PrintingOffset();
  const QSize page = PhysicalPageSize(), printable = PrintableSize();
  if (dpiX <= 0 || dpiY <= 0 || printable.isEmpty()) return QMarginsF();
  return QMarginsF(double(at.x()) / dpiX, double(at.y()) / dpiY,
                   double(page.width() - at.x() - printable.width()) / dpiX,
                   double(page.height() - at.y() - printable.height()) / dpiY);
}

bool PrinterDevice::BeginDoc(const QString &title) {
  if (painter_) return false;
  last_error_.clear();
  cancelled_ = false;
  QPaintDevice *device = BeginDevice(title);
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
  page_number_ = 1;
  return true;
}

bool PrinterDevice::NewPage() {
  if (!painter_ || pages_ended_) return false;
  if (!DeviceOk()) return false;
  if (canvas_) canvas_->FlushText();  // text held for the page goes on it
  if (!TurnPage(*painter_)) {
    if (last_error_.isEmpty())
      SetError(QStringLiteral("打印机“%1”无法开始新的一页。").arg(PrinterName()));
    return false;
  }
  if (OnPageDone) OnPageDone(page_number_);
  ++page_number_;
  return true;
}

bool PrinterDevice::EndPages() {
  if (!painter_ || pages_ended_) return false;
  canvas_.reset();
  pages_written_ = painter_->end();
  pages_ended_ = true;
  return pages_written_;
}

bool PrinterDevice::EndPainter() {
  if (!pages_ended_) EndPages();
  const bool ended = pages_written_;
  pages_ended_ = false;
  pages_written_ = false;
  painter_.reset();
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
  if (!ServiceAnswers()) {
    // Qt's printer support would wait for the service without end: it is
    // shown no service while the printer object is made, and finds none.
    cupsSetServer("/nonexistent/tarvel/cups.sock");
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    cupsSetServer(nullptr);  // the service the environment names, again
    return;
  }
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
  if (!ServiceAnswers()) return {};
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
    requested_size_ = CustomPageSize(settings.customSizeMm);
    printer_->setPageSize(requested_size_);
    printer_->setPageOrientation(QPageLayout::Portrait);
    return;
  }
  if (settings.fields & DeviceSettings::PaperSizeField) {
    const QPageSize::PageSizeId id = PageSizeForPaperCode(settings.paperCode);
    if (id != QPageSize::Custom) {
      requested_size_ = QPageSize(id);
      printer_->setPageSize(requested_size_);
    }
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

// What the queue says its printer cannot print (its driver's imageable
// area), not the margins Qt gives the page: the whole page goes to the
// queue, margins included.
QMarginsF SystemPrinterDevice::UnprintableInches() const {
  QPageLayout layout = printer_->pageLayout();
  layout.setUnits(QPageLayout::Inch);  // converts the minimum margins too
  return layout.minimumMargins();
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
  // The queue's address on the scheduler (the scheduler reads only the path).
  QByteArray Uri() const {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.constData());
    return QByteArray(uri);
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

int &TimeoutSetting() {
  static int ms = [] {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TARVEL_CUPS_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 60000;
  }();
  return ms;
}

// Set once the service has let a request run out of time, cleared when it
// answers again: meanwhile a request waits only briefly, so that a stuck
// service costs the full wait once, not once for every question asked.
bool g_unanswered = false;
constexpr int kRecheckMs = 2000;

// A connection of our own to the printing service. The library's shared
// connection waits for an answer without end; a request on this one gives
// up once the service has been silent for the time limit, or when the
// caller's stop asks for it. The event loop is served meanwhile, so that
// windows repaint and a cancel button can be pressed.
class SchedulerLink {
 public:
  explicit SchedulerLink(std::function<bool()> stop = {})
      : limit_(g_unanswered ? std::min(kRecheckMs, SchedulerTimeoutMs()) : SchedulerTimeoutMs()),
        stop_(std::move(stop)) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, limit_,
                         nullptr);
    if (http_) httpSetTimeout(http_, 0.1, &SchedulerLink::StillWaiting, this);
    clock_.start();
  }
  ~SchedulerLink() {
    if (http_) httpClose(http_);
  }
  SchedulerLink(const SchedulerLink &) = delete;
  SchedulerLink &operator=(const SchedulerLink &) = delete;

  http_t *Http() const { return http_; }
  // Starts the time limit for the next request (or piece of a document).
  void Restart() { clock_.start(); }
  // A request, freed by the link; nullptr when it was not answered (see
  // TimedOut, Stopped and cupsLastError).
  ipp_t *Do(ipp_t *request, const char *resource = "/") {
    Restart();
    ipp_t *response = cupsDoRequest(http_, request, resource);
    if (response) g_unanswered = false;
    return response;
  }
  bool TimedOut() const { return timed_out_; }
  bool Stopped() const { return stopped_; }
  // What the user is told when the service did not answer in time.
  QString Silence() const {
    return QStringLiteral("打印服务 %1 秒没有响应").arg((limit_ + 999) / 1000);
  }

 private:
  static int StillWaiting(http_t *, void *data) {
    auto *self = static_cast<SchedulerLink *>(data);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (self->stop_ && self->stop_()) {
      self->stopped_ = true;
      return 0;
    }
    if (self->clock_.elapsed() >= self->limit_) {
      self->timed_out_ = true;
      g_unanswered = true;
      return 0;
    }
    return 1;
  }

  int limit_;
  std::function<bool()> stop_;
  http_t *http_ = nullptr;
  QElapsedTimer clock_;
  bool timed_out_ = false, stopped_ = false;
};

// What the scheduler says of a queue.
struct QueueState {
  bool answered = false;  // false: see the link
  bool found = false;
  bool accepting = true;
  bool stopped = false;  // disabled: jobs are held, nothing prints
  QString message;       // printer-state-message
  int dpi = 0;           // the default resolution, 0 when not said
  QSizeF paperMm;        // the default media, empty when not said
};

QueueState AskQueue(SchedulerLink &link, const QueueName &queue) {
  QueueState state;
  if (!link.Http()) return state;
  ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               queue.Uri().constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char *const kWanted[] = {"printer-is-accepting-jobs", "printer-state",
                                        "printer-state-message", "printer-resolution-default",
                                        "media-default"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                int(std::size(kWanted)), nullptr, kWanted);
  ipp_t *response = link.Do(request);
  if (!response) return state;
  state.answered = true;
  state.found = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (state.found) {
    if (ipp_attribute_t *a =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      state.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      state.message = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t *a =
            ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      const int x = ippGetResolution(a, 0, &y, &units);
      const int dpi = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(x * 2.54)) : x;
      state.dpi = dpi >= 72 && dpi <= 4800 ? dpi : 0;
    }
    if (ipp_attribute_t *a = ippFindAttribute(response, "media-default", IPP_TAG_ZERO)) {
      // A media name of its own size ("iso_a4_210x297mm", "custom_40x30mm_40x30mm").
      if (pwg_media_t *media = pwgMediaForPWG(ippGetString(a, 0, nullptr)))
        state.paperMm = QSizeF(media->width / 100.0, media->length / 100.0);
    }
  }
  ippDelete(response);
  return state;
}

// Asks for a job to be cancelled, on a connection of its own (the one the
// document went on may stand in the middle of a request).
void CancelJob(const QueueName &queue, int job) {
  SchedulerLink link;
  if (link.Http()) {
    link.Restart();
    cupsCancelJob2(link.Http(), queue.name.constData(), job, 0);
  }
}
}  // namespace

int SchedulerTimeoutMs() {
  return TimeoutSetting();
}

void SetSchedulerTimeoutMs(int milliseconds) {
  TimeoutSetting() = milliseconds > 0 ? milliseconds : 60000;
  g_unanswered = false;
}

QString SystemPrinterDevice::Failure(const QString &reason) const {
  return QStringLiteral("打印机“%1”无法打印：%2。").arg(PrinterName(), reason);
}

bool SystemPrinterDevice::ServiceAnswers() const {
  unanswered_.clear();
  SchedulerLink link(CancelRequested);
  // No service at all: Qt's printer support finds that out at once.
  if (!link.Http()) return true;
  ipp_t *response = link.Do(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT));
  if (response) {
    ippDelete(response);
    return true;
  }
  if (link.TimedOut())
    unanswered_ = link.Silence() + QStringLiteral("，无法使用打印机。");
  else if (link.Stopped())
    unanswered_ = QStringLiteral("打印已取消。");
  return unanswered_.isEmpty();
}

void SystemPrinterDevice::FollowQueueResolution() {
  if (Printing() || PrinterName().isEmpty()) return;
  SchedulerLink link(CancelRequested);
  const int dpi = AskQueue(link, QueueName(PrinterName())).dpi;
  if (dpi > 0 && dpi != printer_->resolution()) printer_->setResolution(dpi);
}

QSizeF SystemPrinterDevice::QueuePaperMm() {
  if (PrinterName().isEmpty()) return QSizeF();
  SchedulerLink link(CancelRequested);
  return AskQueue(link, QueueName(PrinterName())).paperMm;
}

namespace {
// Why a queue cannot take a job now (gone, taking no jobs, stopped, a
// scheduler that does not answer), in words for the user; empty when it can.
struct QueueCheck {
  QString cause;
  bool cancelled = false;
};

QueueCheck CheckQueueOf(const QString &printer, const std::function<bool()> &stop) {
  QueueCheck check;
  SchedulerLink link(stop);
  if (!link.Http()) {
    check.cause = QStringLiteral("打印服务没有运行或无法连接");
    return check;
  }
  const QueueState state = AskQueue(link, QueueName(printer));
  if (!state.answered) {
    check.cancelled = link.Stopped();
    check.cause = link.Stopped()    ? QStringLiteral("打印已取消")
                  : link.TimedOut() ? link.Silence()
                                    : CupsReason();
    return check;
  }
  if (!state.found) {
    const ipp_status_t status = cupsLastError();
    check.cause = status == IPP_STATUS_ERROR_NOT_FOUND
                      ? QStringLiteral("打印队列不存在（可能已被删除）")
                      : CupsReason();
    return check;
  }
  if (!state.accepting) {
    check.cause = state.message.isEmpty()
                      ? QStringLiteral("打印队列不接受新的打印任务")
                      : QStringLiteral("打印队列不接受新的打印任务（%1）").arg(state.message);
    return check;
  }
  // A stopped queue would take the job and hold it: the labels would come
  // out whenever it is started again, after the user has printed them anew.
  if (state.stopped)
    check.cause = state.message.isEmpty()
                      ? QStringLiteral("打印队列已暂停（停用）")
                      : QStringLiteral("打印队列已暂停（停用）：%1").arg(state.message);
  return check;
}
}  // namespace

bool SystemPrinterDevice::CheckQueue() {
  if (PrinterName().isEmpty()) {
    SetError(QStringLiteral("打印机没有安装."));
    return false;
  }
  const QueueCheck check = CheckQueueOf(PrinterName(), CancelRequested);
  if (check.cause.isEmpty()) return true;
  if (check.cancelled) {
    SetCancelled();
    SetError(QStringLiteral("打印已取消。"));
  } else {
    SetError(Failure(check.cause));
  }
  return false;
}

bool SystemPrinterDevice::TurnPage(QPainter &) {
  return writer_->newPage();
}

QPaintDevice *SystemPrinterDevice::BeginDevice(const QString &title) {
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
  // Qt takes the queue's own paper for the size asked for, and the queue
  // may give it in whole points (a label of 40 x 30 mm as 113 x 85 pt): the
  // page box states the size asked for when that is the queue's paper.
  const QPageLayout layout = printer_->pageLayout();
  QSizeF points = ExactPageBox::PointsOf(layout);
  if (requested_size_.isValid()) {
    const QSizeF asked =
        ExactPageBox::PointsOf(QPageLayout(requested_size_, layout.orientation(), QMarginsF()));
    if (std::abs(asked.width() - points.width()) < 1 &&
        std::abs(asked.height() - points.height()) < 1)
      points = asked;
  }
  box_ = std::make_unique<ExactPageBox>(spool_.get(), points);
  writer_ = std::make_unique<QPdfWriter>(box_.get());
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
  box_.reset();
  spool_.reset();
}

bool SystemPrinterDevice::EndDevice() {
  writer_.reset();
  const bool boxed = box_ && box_->Finish();
  box_.reset();
  const std::unique_ptr<SafeFile> spool = std::move(spool_);
  if (!spool) return false;
  if (!boxed && !spool->Failed()) {
    SetError(Failure(QStringLiteral("打印文档没有写完")));
    return false;
  }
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
  SchedulerLink link(CancelRequested);
  // Why a request was not answered, for the user.
  auto unanswered = [&] {
    if (link.Stopped()) {
      SetCancelled();
      return QStringLiteral("打印已取消。");
    }
    return Failure(link.TimedOut() ? link.Silence() : CupsReason());
  };
  if (!link.Http()) {
    SetError(Failure(QStringLiteral("打印服务没有运行或无法连接")));
  } else {
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queue.Uri().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    ipp_t *response = link.Do(request);
    int job = 0;
    if (response) {
      if (ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        job = ippGetInteger(id, 0);
      ippDelete(response);
    }
    if (job <= 0) {
      if (!response) {
        SetError(unanswered());
      } else {
        // The queue's own state says best why (gone, or taking no jobs).
        const QString reason = CupsReason();
        if (CheckQueue()) SetError(Failure(reason));
      }
    } else {
      link.Restart();
      if (cupsStartDocument(link.Http(), queue.name.constData(), job, title.constData(),
                            CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE) {
        const bool written = spool->ReadBack([&](const char *data, qint64 size) {
          // The windows stay alive and a cancel is heard while a large
          // document goes out.
          QCoreApplication::processEvents();
          if (CancelRequested && CancelRequested()) {
            SetCancelled();
            return false;
          }
          link.Restart();
          return cupsWriteRequestData(link.Http(), data, size_t(size)) == HTTP_STATUS_CONTINUE;
        });
        if (written && !Cancelled()) {
          link.Restart();
          const ipp_status_t finished = cupsFinishDocument(link.Http(), queue.name.constData());
          sent = finished <= IPP_STATUS_OK_EVENTS_COMPLETE;
        }
      }
      if (!sent) {
        if (Cancelled())
          SetError(QStringLiteral("打印已取消。"));
        else if (spool->Failed())
          SetError(Failure(spool->errorString()));
        else
          SetError(unanswered());
        // Nothing of a document cut short is printed.
        CancelJob(queue, job);
      }
    }
  }
  cupsFreeOptions(count, options);
  return sent;
}

// ------------------------------------------------------- raw label queue

namespace {
// The commands of a label printer as one raw document of a queue: nothing
// filters them, the printer gets the bytes as they were written.
class RawQueueConnection : public LabelConnection {
 public:
  RawQueueConnection(const QString &queue, const std::function<bool()> &stop)
      : queue_(queue), link_(stop) {}
  ~RawQueueConnection() override {
    if (job_ > 0 && !finished_) CancelJob(queue_, job_);
  }
  using LabelConnection::Write;

  // Creates the job and opens its document; the cause when it cannot.
  QString Open() {
    if (!link_.Http()) return QStringLiteral("打印服务没有运行或无法连接");
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queue_.Uri().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "tarvel labels");
    ipp_t *response = link_.Do(request);
    if (response) {
      if (ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        job_ = ippGetInteger(id, 0);
      ippDelete(response);
    }
    if (job_ <= 0) return Unanswered();
    link_.Restart();
    if (cupsStartDocument(link_.Http(), queue_.name.constData(), job_, "tarvel labels",
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
      return Unanswered();
    return QString();
  }

  bool Write(const char *data, qint64 size) override {
    link_.Restart();
    if (cupsWriteRequestData(link_.Http(), data, size_t(size)) != HTTP_STATUS_CONTINUE)
      return Fail(Unanswered());
    return true;
  }
  bool Finish() override {
    link_.Restart();
    const ipp_status_t finished = cupsFinishDocument(link_.Http(), queue_.name.constData());
    if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) return Fail(Unanswered());
    finished_ = true;
    return true;
  }
  void Drop() override {
    if (job_ > 0 && !finished_) CancelJob(queue_, job_);
    job_ = 0;
  }

 private:
  QString Unanswered() {
    if (link_.Stopped()) {
      stopped_ = true;
      return QStringLiteral("打印已取消");
    }
    if (link_.TimedOut()) return link_.Silence();
    return CupsReason();
  }

  QueueName queue_;
  SchedulerLink link_;
  int job_ = 0;
  bool finished_ = false;
};
}  // namespace

std::unique_ptr<LabelConnection> OpenRawQueue(const QString &queue,
                                              const std::function<bool()> &stop, QString *error) {
  const QueueCheck check = CheckQueueOf(queue, stop);
  if (!check.cause.isEmpty()) {
    *error = check.cause;
    return nullptr;
  }
  // The document is written from a streamed job's thread too, where the
  // cancel of the windows is not asked (it belongs to the program's thread).
  auto connection = std::make_unique<RawQueueConnection>(queue, [stop] {
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && stop && stop();
  });
  const QString cause = connection->Open();
  if (!cause.isEmpty()) {
    *error = cause;
    return nullptr;
  }
  return connection;
}

// ---------------------------------------------------------------- PDF file

PdfFileDevice::PdfFileDevice(QString fileName, int resolution, QMarginsF unprintableInches)
    : file_name_(std::move(fileName)), resolution_(resolution), unprintable_(unprintableInches) {
  MeasurePage();
}

void PdfFileDevice::MeasurePage() {
  const QPageLayout layout = Layout();
  paint_rect_ = layout.paintRectPixels(resolution_);
  full_size_ = layout.fullRectPixels(resolution_).size();
}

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
    MeasurePage();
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
  MeasurePage();
}

QPageLayout PdfFileDevice::Layout() const {
  if (CustomPage(settings_))
    return QPageLayout(CustomPageSize(settings_.customSizeMm), QPageLayout::Portrait, unprintable_,
                       QPageLayout::Inch);
  return QPageLayout(QPageSize(PageSizeForPaperCode(settings_.paperCode)),
                     OrientationOf(settings_.orientationCode), unprintable_, QPageLayout::Inch);
}

QPoint PdfFileDevice::PrintingOffset() const {
  return paint_rect_.topLeft();
}

QSize PdfFileDevice::PhysicalPageSize() const {
  return full_size_;
}

QSize PdfFileDevice::PrintableSize() const {
  return paint_rect_.size();
}

int PdfFileDevice::LogicalDpiX() const {
  return resolution_;
}
int PdfFileDevice::LogicalDpiY() const {
  return resolution_;
}

bool PdfFileDevice::TurnPage(QPainter &) {
  return writer_->newPage();
}

QPaintDevice *PdfFileDevice::BeginDevice(const QString &title) {
  file_ = std::make_unique<SafeFile>(file_name_);
  if (!file_->open(QIODevice::WriteOnly)) {
    SetError(file_->errorString());
    file_.reset();
    return nullptr;
  }
  box_ = std::make_unique<ExactPageBox>(file_.get(), ExactPageBox::PointsOf(Layout()));
  writer_ = std::make_unique<QPdfWriter>(box_.get());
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
  box_.reset();
  file_.reset();
}

bool PdfFileDevice::EndDevice() {
  writer_.reset();
  const bool boxed = box_ && box_->Finish();
  box_.reset();
  const std::unique_ptr<SafeFile> file = std::move(file_);
  if (!file) return false;
  if (!boxed && !file->Failed()) {
    SetError(QStringLiteral("PDF文件没有写完：%1").arg(file->Target()));
    return false;
  }
  if (!file->Commit()) {
    SetError(file->errorString());
    return false;
  }
  return true;
}

// ------------------------------------------------------- virtual printer

VirtualPrinterDevice::VirtualPrinterDevice() : PdfFileDevice(QString(), 600) {}

QString VirtualPrinterDevice::PrinterName() const {
  return QStringLiteral("虚拟打印机");
}

QPaintDevice *VirtualPrinterDevice::BeginDevice(const QString &) {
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
