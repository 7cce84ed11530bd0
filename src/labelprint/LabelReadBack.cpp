#include "labelprint/LabelReadBack.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "barcode/CheckDigit.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelJob.h"
#include "labelprint/LabelLayout.h"
#include "platform/Exception.h"
#include "platform/Font.h"
#include "platform/LabelPrinterDevice.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "print/PrintDrv.h"

namespace labelprint {

namespace {

// The least resolution a PDF is checked at: the common thermal printers'.
constexpr int kLeastPdfDpi = 203;
// Modules of light margin each side of the bars (left, right).
void QuietModules(barcode::TBarType type, int &left, int &right) {
  switch (type) {
    case barcode::bcCodeEAN13:
      left = 11;
      right = 7;
      break;
    case barcode::bcCodeEAN8:
      left = right = 7;
      break;
    case barcode::bcCodeUPC_A:
    case barcode::bcCodeUPC_E0:
    case barcode::bcCodeUPC_E1:
      left = right = 9;
      break;
    default:
      left = right = 10;
  }
}

ZXing::BarcodeFormat ZxingFormatOf(barcode::TBarType type) {
  switch (type) {
    case barcode::bcCodeEAN13:
      return ZXing::BarcodeFormat::EAN13;
    case barcode::bcCodeEAN8:
      return ZXing::BarcodeFormat::EAN8;
    case barcode::bcCodeUPC_A:
      return ZXing::BarcodeFormat::UPCA;
    case barcode::bcCodeUPC_E0:
    case barcode::bcCodeUPC_E1:
      return ZXing::BarcodeFormat::UPCE;
    case barcode::bcCode39:
    case barcode::bcCode39Extended:
      return ZXing::BarcodeFormat::Code39;
    case barcode::bcCode93:
    case barcode::bcCode93Extended:
      return ZXing::BarcodeFormat::Code93;
    case barcode::bcCodeCodabar:
      return ZXing::BarcodeFormat::Codabar;
    case barcode::bcCode_2_5_interleaved:
      return ZXing::BarcodeFormat::ITF;
    default:
      return ZXing::BarcodeFormat::Code128;
  }
}

QString FormatName(ZXing::BarcodeFormat f) {
  return QString::fromStdString(ZXing::ToString(f));
}

// A one-bit strip of device pixels: 0 ink, 255 paper.
struct Strip {
  int x0 = 0, y0 = 0;  // device pixel of its top-left corner
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Ink over the device pixels whose centres lie in [x1, x2) x [y1, y2).
  void Fill(double x1, double y1, double x2, double y2) {
    const int a = std::max(0, int(std::ceil(x1 - 0.5)) - x0),
              b = std::min(width, int(std::ceil(x2 - 0.5)) - x0),
              c = std::max(0, int(std::ceil(y1 - 0.5)) - y0),
              d = std::min(height, int(std::ceil(y2 - 0.5)) - y0);
    if (a >= b || c >= d) return;
    for (int y = c; y < d; ++y)
      std::fill(&pixels[size_t(y) * width + a], &pixels[size_t(y) * width + b], 0);
  }
  bool InkIn(int xa, int xb) const {  // device columns [xa, xb), every row
    xa = std::max(xa - x0, 0);
    xb = std::min(xb - x0, width);
    for (int y = 0; y < height; ++y)
      for (int x = xa; x < xb; ++x)
        if (pixels[size_t(y) * width + x] == 0) return true;
    return false;
  }
};

}  // namespace

QString ReadBackProblem::Reason() const {
  switch (fault) {
    case ReadBackFault::TooNarrow:
      return QStringLiteral("条码读不出：条码太长，标签太窄");
    case ReadBackFault::WrongData:
      return QStringLiteral("条码读错：读成了“%1”").arg(detail.left(60));
    case ReadBackFault::QuietZoneInk:
      return QStringLiteral("条码%1的空白区里有墨迹，扫描枪可能读不出").arg(detail);
    case ReadBackFault::NoRead:
      break;
  }
  return detail.isEmpty() ? QStringLiteral("条码读不出")
                          : QStringLiteral("条码读不出：%1").arg(detail);
}

QString ReadBackProblem::Message(const QString &record) const {
  return QStringLiteral("第%1个标签（%2）的%3")
      .arg(label + 1)
      .arg(record.isEmpty() ? code.left(40) : record)
      .arg(Reason());
}

bool ExpectedBarcode(const QString &text, QString &data, barcode::TBarType &type) {
  if (text.size() < kMinimumPrintedLength) return false;
  type = ChooseBarType(text);
  data = text;
  if (type == barcode::bcCodeEAN13) {
    // The encoder pads a shorter code with zeros in front: a 12-digit UPC-A
    // code reads as the EAN-13 with a leading 0.
    data = barcode::PrintedCode(text);
    if (data.size() < 13) data = data.rightJustified(13, QLatin1Char('0'));
  }
  return true;
}

bool SendsAsItPrints(const platform::PrinterDevice &device) {
  return dynamic_cast<const platform::LabelPrinterDevice *>(&device) != nullptr;
}

int ReadBackDpi(const platform::PrinterDevice &device) {
  const int dpi = device.LogicalDpiX();
  return device.KeepsExactShapes() ? std::max(dpi, kLeastPdfDpi) : dpi;
}

const BarcodeReadBack::Glyphs &BarcodeReadBack::GlyphsOf(const platform::Font &font,
                                                         const QString &text) {
  const QString key =
      QStringLiteral("%1|%2|%3|").arg(font.Name()).arg(font.Size()).arg(font.Style()) + text;
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  if (glyphs_.size() > 512) glyphs_.clear();  // a job's texts are mostly its own
  platform::Font f(font.Name(), font.Size(), font.Style());
  f.SetPixelsPerInch(dpi_);
  f.SetSize(font.Size());
  const QFontMetricsF metrics(f.ToQFont());
  return glyphs_[key] = Glyphs{metrics.tightBoundingRect(text), metrics.ascent()};
}

BarcodeReadBack::BarcodeReadBack(int dpi)
    : dpi_(dpi > 0 ? dpi : kLeastPdfDpi), font_(std::make_unique<platform::Font>()) {}
BarcodeReadBack::~BarcodeReadBack() = default;

std::optional<ReadBackProblem> BarcodeReadBack::Check(
    const std::vector<const TMWPrintCommand *> &commands, const QString &expected,
    barcode::TBarType type, const QRectF &page) {
  const double D = dpi_;
  // The barcode, and each text with the font it is drawn in: the fonts are
  // followed in order, as the page replays them.
  const TMWBarcode *bar = nullptr;
  std::vector<std::pair<const TMWText *, platform::Font>> texts;
  std::vector<const TMWLine *> lines;
  for (const TMWPrintCommand *c : commands) {
    switch (c->Command()) {
      case commBarcode:
        bar = static_cast<const TMWBarcode *>(c);
        break;
      case commFont:
        *font_ = static_cast<const TMWFont *>(c)->Font();
        break;
      case commText:
        texts.emplace_back(static_cast<const TMWText *>(c), *font_);
        break;
      case commLine:
        lines.push_back(static_cast<const TMWLine *>(c));
        break;
      default:
        break;
    }
  }
  if (!bar || expected.isEmpty()) return std::nullopt;
  {
    // A two-dimensional code (its modules squares, not bars the height of
    // the code) is not a linear code's read-back: it is left alone.
    const std::vector<QRect> &all = bar->Modules().bars;
    int tallest = 0, short_ = 0;
    for (const QRect &r : all) tallest = std::max(tallest, r.height());
    for (const QRect &r : all) short_ += r.height() * 3 < tallest ? 1 : 0;
    if (all.empty() || short_ * 2 > int(all.size()) ||
        (tallest <= 2 * std::max(1, all.front().width()) && all.size() > 20))
      return std::nullopt;
  }
  ReadBackProblem problem;
  problem.code = expected;

  const TBarcodeModules &m = bar->Modules();
  const TBarcodePlace place =
      PlaceBarcode(bar->X(), bar->Y(), bar->Scale(), bar->Dots(), m.size, m.moduleDots);
  // Device pixels of one grid unit across and down, and of the grid's corner.
  const double ux = place.w * D / m.size.width(), uy = place.h * D / m.size.height();
  const double ox = place.x * D, oy = place.y * D;
  // The bars as they show down to the first text that stands in them (the
  // digits stand below the rows a scan line crosses). As ShownBars, less
  // the pieces below such a text, without its regions: this runs for every
  // label.
  struct {
    std::vector<QRect> bars;
  } ink;
  ink.bars.reserve(m.bars.size());
  for (const QRect &r : m.bars) {
    int top = r.top(), bottom = std::min(r.bottom() + 1, m.shownRows);
    for (const TBarcodeModules::Text &t : m.texts) {
      if (t.cell.left() > r.right() || t.cell.right() < r.left()) continue;
      if (t.cell.top() <= top && t.cell.bottom() >= top)
        top = t.cell.bottom() + 1;
      else if (t.cell.top() > top)
        bottom = std::min(bottom, t.cell.top());
    }
    if (bottom > top) ink.bars.emplace_back(r.left(), top, r.width(), bottom - top);
  }
  int left = m.size.width(), right = 0;
  for (const QRect &r : ink.bars) {
    left = std::min(left, r.left());
    right = std::max(right, r.right() + 1);
  }
  if (left >= right) {
    problem.detail = QStringLiteral("没有条纹");
    return problem;
  }
  // The rows every bar shows in: where a scan line crosses them all.
  int bandTop = 0, bandBottom = m.size.height();
  {
    // Columns of bars and the rows each column's ink covers: the band is
    // their common part.
    int lo = 0, hi = m.size.height();
    std::vector<int> xs;
    for (const QRect &r : ink.bars) xs.push_back(r.left());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    for (int x : xs) {
      int t = m.size.height(), b = 0;
      // The topmost piece of the bar there (a text may cut it below).
      for (const QRect &r : ink.bars)
        if (r.left() <= x && x <= r.right() && r.top() < t) {
          t = r.top();
          b = r.bottom() + 1;
        }
      lo = std::max(lo, t);
      hi = std::min(hi, b);
    }
    bandTop = lo;
    bandBottom = hi;
  }
  int quietL = 10, quietR = 10;
  QuietModules(type, quietL, quietR);
  // One module: the narrowest bar.
  int module = m.size.width();
  for (const QRect &r : ink.bars) module = std::min(module, r.width());
  const double modulePx = module * ux;

  // A module of one dot reads in a perfect drawing, but not on paper: a
  // scanner loses some of such codes (one in fifty of a 9-character Code
  // 128 on a roll label at 203 dpi). Two dots at least.
  if (modulePx < 2.0 - 1e-6) {
    problem.fault = ReadBackFault::TooNarrow;
    problem.detail = QStringLiteral("%1 dpi 时每个模块不到 2 个点").arg(dpi_);
    return problem;
  }

  Strip s;
  const double barsLeft = ox + left * ux, barsRight = ox + right * ux;
  const double qzLeft = barsLeft - quietL * modulePx, qzRight = barsRight + quietR * modulePx;
  s.x0 = int(std::floor(qzLeft - 2 * modulePx));
  s.width = int(std::ceil(qzRight + 2 * modulePx)) - s.x0;
  // A band of a few rows across the middle of the rows every bar shows in.
  const double rowsTop = oy + bandTop * uy, rowsBottom = oy + bandBottom * uy;
  const double band = std::min(rowsBottom - rowsTop, 8.0);
  const double mid = (rowsTop + rowsBottom) / 2.0;
  s.y0 = int(std::floor(mid - band / 2.0));
  s.height = std::max(1, int(std::ceil(mid + band / 2.0)) - s.y0);
  if (s.width <= 0 || s.width > 20000 || rowsBottom <= rowsTop) {
    problem.fault = ReadBackFault::TooNarrow;
    return problem;
  }
  s.pixels.assign(size_t(s.width) * s.height, 255);
  for (const QRect &r : ink.bars)
    s.Fill(ox + r.left() * ux, oy + r.top() * uy, ox + (r.right() + 1) * ux,
           oy + (r.bottom() + 1) * uy);
  // The rest of the label's ink where it reaches the band: texts by their
  // glyphs' outlines, lines by their width.
  // Ink beside the bars over their whole height, not only in the band: a
  // dot of a dotted edge anywhere in a quiet zone is ink there.
  const QRectF quietLeftBox(qzLeft, rowsTop, barsLeft - qzLeft, rowsBottom - rowsTop),
      quietRightBox(barsRight, rowsTop, qzRight - barsRight, rowsBottom - rowsTop);
  bool besideLeft = false, besideRight = false;
  // Device pixels a shape covers: those whose centres it holds, as the
  // strip is filled (a glyph's outline may touch a row it leaves white).
  auto pixels = [](const QRectF &r) {
    const int x1 = int(std::ceil(r.left() - 0.5)), x2 = int(std::ceil(r.right() - 0.5)),
              y1 = int(std::ceil(r.top() - 0.5)), y2 = int(std::ceil(r.bottom() - 0.5));
    return x2 > x1 && y2 > y1 ? QRect(x1, y1, x2 - x1, y2 - y1) : QRect();
  };
  // Less a twentieth of the bars' height at either end: a line of text
  // that ends where a bar begins, moved onto the printer's dot above it,
  // stands in no scan line.
  const double trim = std::max(1.0, (rowsBottom - rowsTop) / 20);
  const QRect quietLeftPixels = pixels(quietLeftBox.adjusted(0, trim, 0, -trim)),
              quietRightPixels = pixels(quietRightBox.adjusted(0, trim, 0, -trim));
  auto inkAt = [&](const QRectF &r) {
    const QRect covered = pixels(r);
    besideLeft = besideLeft || covered.intersects(quietLeftPixels);
    besideRight = besideRight || covered.intersects(quietRightPixels);
    s.Fill(r.left(), r.top(), r.right(), r.bottom());
  };
  const double rowsTopIn = rowsTop / D, rowsBottomIn = rowsBottom / D;
  for (const auto &[t, font] : texts) {
    // A cheap bound first: a text cell is at most twice its size high.
    const double sizeIn = font.Size() / 72.0;
    if (t->Y() > rowsBottomIn || t->Y() + 2 * sizeIn < rowsTopIn) continue;
    const Glyphs &g = GlyphsOf(font, t->Text());
    const double x = t->X() * D, baseline = t->Y() * D + g.ascent;
    inkAt(g.box.translated(x, baseline));
  }
  for (const TMWLine *l : lines) {
    const double w = std::max(1.0, double(l->LineWidth()));
    inkAt(QRectF(
        QPointF(std::min(l->X1(), l->X2()) * D - w / 2, std::min(l->Y1(), l->Y2()) * D - w / 2),
        QPointF(std::max(l->X1(), l->X2()) * D + w / 2, std::max(l->Y1(), l->Y2()) * D + w / 2)));
  }
  // Past the page's edge nothing is printed: white, as the paper beyond.
  const int pageLeft = int(std::lround(page.left() * D)),
            pageRight = int(std::lround(page.right() * D));
  const int cutLeft = std::clamp(pageLeft - s.x0, 0, s.width),
            cutRight = std::clamp(pageRight - s.x0, 0, s.width);
  for (int y = 0; y < s.height; ++y) {
    uint8_t *row = &s.pixels[size_t(y) * s.width];
    std::fill(row, row + cutLeft, 255);
    std::fill(row + cutRight, row + s.width, 255);
  }
  const bool pastPage = qzLeft < pageLeft - 0.5 || barsRight > pageRight + 0.5;
  // The code's own kind first; what does not read as it is tried as any
  // other, to tell a misread from no read.
  const ZXing::ImageView view(s.pixels.data(), s.width, s.height, ZXing::ImageFormat::Lum);
  ZXing::DecodeHints hints;
  hints.setFormats(ZxingFormatOf(type));
  hints.setTryHarder(false);
  hints.setTryRotate(false);
  hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
  // A drawing, not a photograph: the middle row is enough, unless it fails.
  hints.setIsPure(true);
  ZXing::Result read = ZXing::ReadBarcode(view, hints);
  if (!read.isValid()) {
    hints.setIsPure(false);
    hints.setFormats(ZXing::BarcodeFormat::LinearCodes);
    read = ZXing::ReadBarcode(view, hints);
  }
  // Ink in a quiet zone: it spoils the read, or may for a scanner with a
  // narrower view.
  const bool inkLeft =
      besideLeft || s.InkIn(int(std::ceil(qzLeft - 0.5)), int(std::ceil(barsLeft - 0.5)));
  const bool inkRight =
      besideRight || s.InkIn(int(std::ceil(barsRight - 0.5)), int(std::ceil(qzRight - 0.5)));
  auto quietZoneInk = [&] {
    problem.fault = ReadBackFault::QuietZoneInk;
    problem.detail = inkLeft && inkRight ? QStringLiteral("两边")
                     : inkLeft           ? QStringLiteral("左边")
                                         : QStringLiteral("右边");
    return problem;
  };
  if (!read.isValid()) {
    if (inkLeft || inkRight) return quietZoneInk();
    problem.fault = pastPage ? ReadBackFault::TooNarrow : ReadBackFault::NoRead;
    return problem;
  }
  const QString text = QString::fromStdString(read.text());
  if (read.format() != ZxingFormatOf(type) || text != expected) {
    problem.fault = ReadBackFault::WrongData;
    problem.detail = read.format() != ZxingFormatOf(type)
                         ? QStringLiteral("%1 %2").arg(FormatName(read.format()), text)
                         : text;
    return problem;
  }
  if (inkLeft || inkRight) return quietZoneInk();
  return std::nullopt;
}

LabelReadBackStep::LabelReadBackStep(LabelLayout &layout) : layout_(layout) {
  TMWPrintObject &p = *layout_.MWPrintObject1;
  reader_ = std::make_unique<BarcodeReadBack>(ReadBackDpi(p.Device()));
  keptLabelDone_ = layout_.OnLabelDone;
  keptNewPage_ = p.OnNewPage;
  layout_.OnLabelDone = [this](int done, int total) {
    CheckUpTo(done - 1);
    if (keptLabelDone_) keptLabelDone_(done, total);
  };
  // A page is handed to the device right after this: the label that
  // filled it is read back first.
  p.OnNewPage = [this](QObject *sender) {
    if (layout_.CurrentLabel >= 0) CheckUpTo(layout_.CurrentLabel);
    if (keptNewPage_) keptNewPage_(sender);
  };
}

LabelReadBackStep::~LabelReadBackStep() {
  layout_.OnLabelDone = keptLabelDone_;
  layout_.MWPrintObject1->OnNewPage = keptNewPage_;
}

void LabelReadBackStep::CheckUpTo(int label) {
  if (label < next_ || label >= layout_.aabb.size()) return;
  TMWPages *pages = layout_.MWPrintObject1->Pages();
  if (!pages) return;
  // A new page was begun since the last label: this one starts on it.
  if (pages->Count() != page_) {
    page_ = pages->Count();
    from_ = 0;
  }
  const TMWPageList *list = pages->Get(page_);
  std::vector<const TMWPrintCommand *> commands;
  for (int i = from_; list && i < list->Count(); ++i)
    commands.push_back(list->Items[size_t(i)].get());
  from_ = list ? list->Count() : 0;
  const int k = next_;
  next_ = label + 1;

  const LabelStock &stock = layout_.Options.stock;
  const DescriptorParts parts = SplitDescriptor(layout_.aabb[k]);
  QString data;
  barcode::TBarType type = barcode::bcCodeEAN13;
  const QRectF pageBox(0, 0, stock.pageWidthMm / 25.4, stock.pageHeightMm / 25.4);
  if (!ExpectedBarcode(parts.barcode, data, type)) {
    reader_->Check(commands, QString(), type, pageBox);  // follows the fonts only
    return;
  }
  std::optional<ReadBackProblem> problem = reader_->Check(commands, data, type, pageBox);
  if (!problem) return;
  const int perPage = std::max(1, stock.CellsPerPage());
  const int position = std::clamp(layout_.Options.startCell, 1, perPage) - 1 + k;
  const int cellIndex = position % perPage;
  const CellBox cell = CellOf(layout_.Options, cellIndex % stock.columns, cellIndex / stock.columns,
                              position / perPage);
  problem->label = k;
  problem->code = parts.barcode;  // as the record has it
  problem->page = page_ - 1;
  problem->cell = QRectF(cell.x, cell.y, cell.w, cell.h);
  problems_.push_back(*problem);
  if (anyway_) return;
  if (!OnProblem)
    throw platform::Exception(platform::ErrorKind::BadInput, problems_.back().Message());
  if (!OnProblem(problems_.back()))
    throw platform::Exception(platform::ErrorKind::Cancelled, problems_.back().Message());
  anyway_ = true;
}

namespace {

// The job laid out a second time on a recording of its own, label by
// label: each label's commands are read back as soon as it is laid out,
// and a finished page's commands are dropped, so the memory stays that of
// one page.
class CheckLayout : public LabelLayout {
 public:
  void FinishLabelJob() override { MWPrintObject1->Abort(); }
};

}  // namespace

ReadBackResult ReadBackJob(const LabelLayout &job, platform::PrinterDevice &device,
                           const std::function<void(int, int)> &progress) {
  ReadBackResult result;
  TMWPrintObject printObject;
  printObject.SetDevice(&device);
  ConfigureLabelPrintObject(printObject);
  printObject.SetShowProgress(false);
  barcode::TBarCode control;
  control.SetDrawOnly(true);
  ConfigureLabelBarcode(control);
  if (job.BarCode1) {
    control.SetTextPosition(job.BarCode1->TextPosition());
    control.SetTextShow(job.BarCode1->TextShow());
  }
  platform::Picture scratch;

  CheckLayout layout;
  layout.MWPrintObject1 = &printObject;
  layout.BarCode1 = &control;
  layout.Image2 = &scratch;
  layout.aabb = job.aabb;
  layout.Fgongmi = job.Fgongmi;
  layout.Fbarformated = job.Fbarformated;
  layout.Options = job.Options;
  layout.Tag = job.Tag;
  layout.PriceTelephone = job.PriceTelephone;
  layout.FPreview = true;  // recorded whole, never streamed to the device

  BarcodeReadBack reader(ReadBackDpi(device));
  const LabelStock &stock = job.Options.stock;
  const int perPage = std::max(1, stock.CellsPerPage());
  const int first = std::clamp(job.Options.startCell, 1, perPage) - 1;
  // Where the next label's commands begin: its page (from 1) and command.
  int page = 1, from = 0;
  std::vector<const TMWPrintCommand *> commands;
  layout.OnLabelDone = [&](int done, int total) {
    TMWPages *pages = printObject.Pages();
    if (!pages) return;
    const int k = done - 1;
    const TMWPageList *list = pages->Get(page);
    commands.clear();
    for (int i = from; list && i < list->Count(); ++i)
      commands.push_back(list->Items[size_t(i)].get());
    QString data;
    barcode::TBarType type = barcode::bcCodeEAN13;
    const DescriptorParts parts = SplitDescriptor(job.aabb[k]);
    const int position = first + k;
    const int pageOfLabel = position / perPage, cellIndex = position % perPage;
    const CellBox cell =
        CellOf(job.Options, cellIndex % stock.columns, cellIndex / stock.columns, pageOfLabel);
    const QRectF pageBox(0, 0, stock.pageWidthMm / 25.4, stock.pageHeightMm / 25.4);
    if (ExpectedBarcode(parts.barcode, data, type)) {
      if (std::optional<ReadBackProblem> p = reader.Check(commands, data, type, pageBox)) {
        p->label = k;
        p->code = parts.barcode;
        p->page = pageOfLabel;
        p->cell = QRectF(cell.x, cell.y, cell.w, cell.h);
        result.problems.push_back(*p);
      }
    } else {
      reader.Check(commands, QString(), type, pageBox);  // follows the fonts only
    }
    ++result.labels;
    // The label after this one: on the page it began, or on a new one.
    if (pages->Count() > page) {
      // Done with that page: its commands go.
      if (TMWPageList *done = pages->Get(page)) done->Items.clear();
      page = pages->Count();
      from = 0;
      // Whatever the new page recorded before its first label.
    } else if (list) {
      from = list->Count();
    }
    if (progress) progress(done, total);
  };

  // The second layout says nothing: whatever it would say, the job says.
  const platform::BoxHandler kept =
      platform::SetBoxHandler([](const platform::BoxRequest &) { return platform::BoxAnswer::No; });
  try {
    layout.RunBatch();
    result.checked = layout.JobStarted;
  } catch (const std::exception &) {
    // A barcode the encoder refuses: the job itself stops at it, by name.
    if (printObject.PrintingStatus()) printObject.Abort();
    result.checked = false;
  }
  platform::SetBoxHandler(kept);
  return result;
}

}  // namespace labelprint
