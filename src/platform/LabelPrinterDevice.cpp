/*
 * Drives a label printer as a paint device. BeginDevice resets the job's counters, opens the
 * profile's connection, asks a printer that can answer for its state and hands out a white
 * grayscale page at the printer's dpi. TurnPage and EndDevice each take the drawn page to dots: a
 * page equal to the label waiting only raises its copy count, otherwise the waiting label goes out
 * through LabelCommandWriter, with the job's settings ahead of the first. EndDevice finishes the
 * connection and drops it on any failure, AbortDevice always drops it, and labels_sent_ counts
 * only copies already written.
 */
#include "platform/LabelPrinterDevice.h"

#include <QPageLayout>
#include <QPainter>

#include "platform/Canvas.h"
#include "platform/LabelConnection.h"
#include "platform/MessageBoxes.h"

namespace platform {

// ------------------------------------------------------------- status

LabelPrinterState ReadTsplStatus(const QByteArray &answer) {
  LabelPrinterState state;
  // An empty answer leaves answered false, so CheckState prints anyway and tells the user the
  // state is unknown.
  if (answer.isEmpty()) return state;
  state.answered = true;
  // <ESC>!? answers one byte, a bit for each condition; 0 is ready. Printing
  // (bit 5) is no reason to wait: the job queues behind the one printing.
  const auto status = static_cast<unsigned char>(answer.at(0));
  // The table's order is the order of the causes, and bit 0x20 is absent so printing never stops a
  // job; a status of 0x05 gives "打印机缺纸，打印头打开".
  static const struct {
    unsigned bit;
    const char16_t *cause;
  } kBits[] = {
      {0x04, u"打印机缺纸"},
      {0x01, u"打印头打开"},
      {0x10, u"打印机处于暂停状态"},
      {0x02, u"卡纸"},
      {0x40, u"上盖打开"},
      {0x08, u"碳带用完"},
      {0x80, u"打印机报告错误（环境温度超出范围或其他错误）"},
  };
  QStringList causes;
  for (const auto &b : kBits)
    if (status & b.bit) causes << QString::fromUtf16(b.cause);
  state.problem = causes.join(QStringLiteral("，"));
  return state;
}

LabelPrinterState ReadZplStatus(const QByteArray &answer) {
  LabelPrinterState state;
  // The strings of ~HS, each between STX and ETX.
  QList<QList<QByteArray>> strings;
  // Each STX is paired with the next ETX after it; an STX with no ETX ends the scan, so a cut-off
  // answer keeps only its whole strings.
  qsizetype at = 0;
  for (;;) {
    const qsizetype stx = answer.indexOf('\x02', at);
    if (stx < 0) break;
    const qsizetype etx = answer.indexOf('\x03', stx);
    if (etx < 0) break;
    strings << answer.mid(stx + 1, etx - stx - 1).split(',');
    at = etx + 1;
  }
  // String 1: aaa,b,c,... with b paper out and c pause; string 2:
  // mmm,n,o,p,q,... with o head up, p ribbon out, q thermal transfer mode.
  if (strings.isEmpty() || strings[0].size() < 3) return state;
  state.answered = true;
  // A missing string or field reads as 0, so an answer with only its first string reports no head
  // or ribbon problem.
  auto flag = [&](int string, int field) {
    return strings.size() > string && strings[string].size() > field &&
           strings[string][field].trimmed() == "1";
  };
  QStringList causes;
  if (flag(0, 1)) causes << QStringLiteral("打印机缺纸");
  if (flag(1, 2)) causes << QStringLiteral("打印头打开");
  if (flag(0, 2)) causes << QStringLiteral("打印机处于暂停状态");
  // Ribbon out counts only when the printer is in thermal transfer mode.
  if (flag(1, 3) && flag(1, 4)) causes << QStringLiteral("碳带用完");
  state.problem = causes.join(QStringLiteral("，"));
  return state;
}

// ------------------------------------------------------------- device

LabelPrinterDevice::LabelPrinterDevice(LabelPrinterProfile profile) : profile_(std::move(profile)) {
  // The default label is 40 by 30 mm; page_size_ is set here because PhysicalPageSize only returns
  // the stored value.
  settings_.paperCode = kPaperCodeCustom;
  settings_.customSizeMm = QSizeF(40, 30);
  settings_.orientationCode = kOrientationPortrait;
  page_size_ = PageSizeOf(LabelMm(), profile_.dpi);
}

LabelPrinterDevice::~LabelPrinterDevice() {
  AbortDoc();
}

QString LabelPrinterDevice::PrinterName() const {
  return profile_.name.isEmpty() ? profile_.target : profile_.name;
}

void LabelPrinterDevice::ApplySettings(const DeviceSettings &settings) {
  // Settings are ignored during a job, so the page size stays fixed for every page of it.
  if (Printing()) return;
  if (settings.fields & DeviceSettings::PaperSizeField) {
    if (settings.paperCode == kPaperCodeCustom) {
      // A custom size with a zero or negative side, or a code with no standard size, leaves the
      // earlier size in place.
      if (settings.customSizeMm.width() > 0 && settings.customSizeMm.height() > 0) {
        settings_.paperCode = kPaperCodeCustom;
        settings_.customSizeMm = settings.customSizeMm;
      }
    } else if (PageSizeForPaperCode(settings.paperCode) != QPageSize::Custom) {
      settings_.paperCode = settings.paperCode;
      settings_.customSizeMm = QSizeF();
    }
  }
  // A label is printed as it stands on the roll; a page of its own size is
  // never turned.
  if ((settings.fields & DeviceSettings::OrientationField) &&
      settings_.paperCode != kPaperCodeCustom)
    settings_.orientationCode = settings.orientationCode;
  // Asked for at every page: worked out once here.
  page_size_ = PageSizeOf(LabelMm(), profile_.dpi);
}

QSizeF LabelPrinterDevice::LabelMm() const {
  if (settings_.paperCode == kPaperCodeCustom) return settings_.customSizeMm;
  const QSizeF mm =
      QPageSize(PageSizeForPaperCode(settings_.paperCode)).size(QPageSize::Millimeter);
  // Landscape swaps the sides: 100 by 150 mm becomes 150 by 100.
  return settings_.orientationCode == kOrientationLandscape ? mm.transposed() : mm;
}

QSize LabelPrinterDevice::PageSizeOf(const QSizeF &mm, int dpi) {
  // The same rounding as a PDF page of the same size and resolution.
  const QPageLayout layout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF());
  // A 40 by 30 mm label at 203 dpi comes to about 320 by 240 dots.
  return layout.fullRectPixels(dpi).size();
}

QString LabelPrinterDevice::Failure(const QString &cause) const {
  // The message counts labels already sent, since those may still print.
  if (labels_sent_ > 0)
    return QStringLiteral("标签打印机“%1”无法打印：%2（已发送 %3 张标签）。")
        .arg(PrinterName(), cause)
        .arg(labels_sent_);
  return QStringLiteral("标签打印机“%1”无法打印：%2。没有发送任何标签。").arg(PrinterName(), cause);
}

QString LabelPrinterDevice::DeliveryNote() const {
  return QStringLiteral("打印已取消：已向标签打印机“%1”发送 %2 张标签。")
      .arg(PrinterName())
      .arg(labels_sent_);
}

bool LabelPrinterDevice::CheckState() {
  // A file, standard output or a queue cannot answer, so they are printed to unchecked.
  if (!connection_->TwoWay()) return true;
  const bool tspl = profile_.language == LabelLanguage::Tspl;
  // TSPL's answer is whole at its first byte, ZPL's once three ETX have come.
  const QByteArray answer =
      tspl ? connection_->Ask(QByteArrayLiteral("\x1b!?"), kStatusAnswerMs,
                              [](const QByteArray &a) { return !a.isEmpty(); })
           : connection_->Ask(QByteArrayLiteral("~HS\r\n"), kStatusAnswerMs,
                              [](const QByteArray &a) { return a.count('\x03') >= 3; });
  // A stop during the query cancels the job instead of reporting a printer fault.
  if (connection_->Stopped()) {
    SetCancelled();
    SetError(QStringLiteral("打印已取消。"));
    return false;
  }
  if (!connection_->Error().isEmpty()) {
    SetError(Failure(connection_->Error()));
    return false;
  }
  const LabelPrinterState state = tspl ? ReadTsplStatus(answer) : ReadZplStatus(answer);
  if (!state.answered) {
    // Many USB clones only listen; a printer with a fault may not answer either.
    ShowMessage(
        QStringLiteral("标签打印机“%1”没有回答状态查询，状态未知，照常打印。").arg(PrinterName()));
    return true;
  }
  if (!state.problem.isEmpty()) {
    SetError(Failure(state.problem));
    return false;
  }
  return true;
}

QPaintDevice *LabelPrinterDevice::BeginDevice(const QString &) {
  // Counters are reset before anything can fail, so messages speak only of this document.
  labels_sent_ = 0;
  job_started_ = false;
  pending_copies_ = 0;
  pending_ = LabelDots();
  out_.clear();
  const QSize size = PhysicalPageSize();
  if (size.isEmpty()) {
    SetError(Failure(QStringLiteral("标签尺寸无效")));
    return nullptr;
  }
  QString cause;
  // CancelRequested lets a cancel end a slow connect; its cause text is matched to give the plain
  // cancel message.
  connection_ = OpenLabelConnection(profile_.target, CancelRequested, &cause);
  if (!connection_) {
    SetError(cause == QStringLiteral("打印已取消") ? QStringLiteral("打印已取消。")
                                                   : Failure(cause));
    return nullptr;
  }
  if (!CheckState()) {
    // Drop leaves a file target as it was.
    connection_->Drop();
    connection_.reset();
    return nullptr;
  }
  writer_ = std::make_unique<LabelCommandWriter>(profile_, LabelMm());
  page_ = QImage(size, QImage::Format_Grayscale8);
  page_.fill(Qt::white);
  // 203 dpi gives 203 / 0.0254, about 7992 dots per metre.
  const int dotsPerMeter = qRound(profile_.dpi / 0.0254);
  page_.setDotsPerMeterX(dotsPerMeter);
  page_.setDotsPerMeterY(dotsPerMeter);
  return &page_;
}

bool LabelPrinterDevice::WritePending() {
  if (pending_copies_ == 0) return true;
  // The job's settings go in front of the first label written, so a document with no label sends
  // none.
  if (!job_started_) {
    writer_->AppendJobStart(out_);
    job_started_ = true;
  }
  writer_->AppendLabel(out_, pending_, pending_copies_);
  // out_ is cleared even after a failed write, so nothing half-written is sent again.
  const bool written = connection_->Write(out_);
  out_.clear();
  if (!written) {
    if (connection_->Stopped()) {
      SetCancelled();
      SetError(QStringLiteral("打印已取消。"));
    } else {
      SetError(Failure(connection_->Error()));
    }
    return false;
  }
  // Copies are counted only after the printer took them.
  labels_sent_ += pending_copies_;
  pending_copies_ = 0;
  return true;
}

bool LabelPrinterDevice::TakePage() {
  LabelDots dots = LabelDots::FromImage(page_);
  // Three equal pages then a different one: the count reaches 3, and the fourth page writes the
  // label with copy count 3.
  if (pending_copies_ > 0 && dots == pending_) {
    ++pending_copies_;
    return true;
  }
  if (!WritePending()) return false;
  pending_ = std::move(dots);
  pending_copies_ = 1;
  return true;
}

bool LabelPrinterDevice::TurnPage(QPainter &painter) {
  // The page must be taken to dots before it is cleared for the next one.
  if (!connection_ || !TakePage()) return false;
  painter.save();
  painter.resetTransform();
  painter.setClipping(false);
  // Source mode paints white over every pixel whatever the caller's state; save and restore keep
  // the caller's transform and clip.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(QRect(QPoint(), page_.size()), Qt::white);
  painter.restore();
  return true;
}

bool LabelPrinterDevice::EndDevice() {
  if (!connection_) return false;
  // The last page is taken here, as no TurnPage follows it.
  const bool written = TakePage() && WritePending();
  if (written && !connection_->Finish()) SetError(Failure(connection_->Error()));
  // A failed Finish has set Error, so it counts as not delivered and the connection is dropped.
  const bool delivered = written && connection_->Error().isEmpty();
  if (!delivered) connection_->Drop();
  connection_.reset();
  writer_.reset();
  page_ = QImage();
  return delivered;
}

void LabelPrinterDevice::AbortDevice() {
  if (connection_) connection_->Drop();
  connection_.reset();
  writer_.reset();
  page_ = QImage();
  pending_copies_ = 0;
}

}  // namespace platform
