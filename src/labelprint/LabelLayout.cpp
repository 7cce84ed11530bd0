#include "labelprint/LabelLayout.h"

#include <QRectF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <vector>

#include "barcode/CheckDigit.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelJob.h"
#include "labelprint/TagLayout.h"
#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

namespace labelprint {

const QString kRuleText = QStringLiteral("-  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -  -");

namespace {
constexpr double kLineStep = 0.15;
// Six text lines and a barcode fill a cell only at a closer step; a record
// with more has its extra lines left out (and is said to have them), since
// below them the price and the shop name would not fit.
constexpr int kTightLines = 6;
constexpr int kMostLines = 6;
constexpr double kTightLineStep = 0.125;
constexpr double kRowPitch = 0.2 * 8;
constexpr double kDotStep = 0.08;
constexpr int kMaxDots = 18;

}  // namespace

// The longest start of text, whole characters, no wider than width inches in
// the print object's current font.
QString FittedText(TMWPrintObject &p, const QString &text, double width) {
  if (p.GetTextWidthInches(text) <= width) return text;
  std::vector<qsizetype> ends;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
    ends.push_back(at);
  // Binary search for the last end that fits; widths grow with the length.
  size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (p.GetTextWidthInches(text.left(ends[mid])) <= width)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo == 0 ? QString() : text.left(ends[lo - 1]);
}

namespace {
// Text broken into lines no wider than width inches in the print object's
// current font, nothing left out: after the last blank, colon or Chinese
// character that fits, else between characters.
QStringList WrappedText(TMWPrintObject &p, const QString &text, double width) {
  QStringList pieces;
  QString rest = text;
  while (!rest.isEmpty() && p.GetTextWidthInches(rest) > width) {
    const QString fits = FittedText(p, rest, width);
    int cut = static_cast<int>(fits.size());
    for (int i = cut; i > 0; --i) {
      const QChar c = rest[i - 1];
      if (c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QChar(0xFF1A) ||
          c.unicode() >= 0x2E80) {
        cut = i;
        break;
      }
    }
    if (cut == 0) {  // not even one character fits: it goes on a line of its own
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
      cut = static_cast<int>(graphemes.toNextBoundary());
      if (cut <= 0) cut = static_cast<int>(rest.size());
    }
    pieces << rest.left(cut);
    rest = rest.mid(cut);
  }
  if (!rest.isEmpty()) pieces << rest;
  return pieces;
}

// The label's barcode, drawn black on white, as its modules on the grid of
// the picture it was drawn on (size): the bars and the text pieces.
TBarcodeModules ModulesOf(const barcode::BarDrawing &drawing, QSize size, QPoint shift) {
  TBarcodeModules m;
  m.size = size;
  m.shownRows = size.height();
  for (const barcode::BarShape &shape : drawing.shapes) {
    if (!shape.bar) continue;
    // The polygon covers its corners: the rectangle holds them all.
    QRect r(shape.corners.first(), shape.corners.first());
    for (const QPoint &corner : shape.corners) r |= QRect(corner, corner);
    m.bars.push_back(r.translated(shift));
  }
  for (const barcode::BarTextPiece &piece : drawing.texts)
    m.texts.push_back({piece.text, piece.at + shift, piece.font, piece.cell.translated(shift)});
  return m;
}

// Where a barcode placed there has ink, in inches: its bars and texts as
// far as its rows are shown.
QRectF InkBox(const TBarcodePlace &place, const TBarcodeModules &modules) {
  QRect ink;
  for (const QRect &bar : modules.bars) ink |= bar;
  for (const TBarcodeModules::Text &text : modules.texts) ink |= text.cell;
  ink &= QRect(0, 0, modules.size.width(), std::min(modules.shownRows, modules.size.height()));
  if (ink.isEmpty() || modules.size.isEmpty()) return QRectF();
  const double sx = place.w / modules.size.width(), sy = place.h / modules.size.height();
  return QRectF(place.x + ink.x() * sx, place.y + ink.y() * sy, ink.width() * sx,
                ink.height() * sy);
}

// The label's barcode with its grid's top-left corner at (x, top) inches,
// its rows stopping at the cell bottom. On a printer (dots > 0) each module
// is a whole number of dots, the nearest to 1/96 in, and the corner is on a
// dot; otherwise the grid keeps its 96 pixels to the inch.
// A code whose bars and right quiet zone (quietModules) would pass the
// cell's right edge (cellRight, inches) is refused, naming it: printed, it
// would run into the next label, and a scanner would read neither.
// Gives in *clear the bars with their quiet zones (quietLeft modules on
// the left), inches: what must stay clear of other ink.
QRectF WriteBarcode(TMWPrintObject &p, TBarcodeModules &modules, double x, double top,
                    double cellBottom, double cellRight, int quietModules, const QString &code,
                    int dots, int quietLeft = 0, QRectF *clear = nullptr) {
  p.SetMeasure(mtInches);
  // Where the picture goes on screen pixels.
  const float xs = p.PixelsToInchesHorizontal(p.InchesToPixelsHorizontal(x));
  const float ys = p.PixelsToInchesVertical(p.InchesToPixelsVertical(top));
  int barsLeft = modules.size.width(), barsRight = 0, barsBottom = 0;
  for (const QRect &bar : modules.bars) {
    barsLeft = std::min(barsLeft, bar.left());
    barsRight = std::max(barsRight, bar.right() + 1);
    barsBottom = std::max(barsBottom, bar.bottom() + 1);
  }
  double left = xs, across = 1.0 / 96, down = 1.0 / 96;  // the grid's corner and units
  if (dots > 0) {
    const TBarcodePlace place = PlaceBarcode(xs, ys, 1.0, dots, modules.size, modules.moduleDots);
    modules.shownRows =
        static_cast<int>(std::floor((cellBottom - place.y) * dots - 0.5) / place.dotsPerModule);
    const double module =
        double(modules.moduleDots > 0 ? modules.moduleDots : place.dotsPerModule) / dots;
    if (place.x + (barsRight + quietModules) * module > cellRight + 1e-6)
      throw platform::Exception(
          platform::ErrorKind::BadInput,
          QStringLiteral("条码“%1”太长，标签太窄：在 %2 dpi 的打印机上它的条纹超出标签的右边。"
                         "请用较短的条码，或换用较宽的标签纸。")
              .arg(code)
              .arg(dots));
    left = place.x;
    across = module;
    down = double(place.dotsPerModule) / dots;
  } else {
    modules.shownRows = p.InchesToPixelsVertical(cellBottom) - p.InchesToPixelsVertical(top);
  }
  p.PrintBarcode(xs, ys, 1.0, dots, modules);
  if (clear)
    *clear = barsLeft >= barsRight
                 ? QRectF()
                 : QRectF(left + (barsLeft - quietLeft) * across, ys,
                          (barsRight - barsLeft + quietLeft + quietModules) * across,
                          std::min(modules.shownRows, barsBottom) * down);
  return InkBox(PlaceBarcode(xs, ys, 1.0, dots, modules.size, modules.moduleDots), modules);
}
}  // namespace

TBarcodeModules DrawnModules(barcode::TBarCode &control, int barLeft, int quietLeft, int width,
                             int barHeight) {
  platform::Picture drawn;
  drawn.SetSize(barLeft + width + 16, barHeight + 60);
  const barcode::BarDrawing drawing =
      control.Shapes(drawn.canvas(), barLeft + quietLeft, 0, barHeight);
  barcode::H_DrawShapes(drawn.canvas(), drawing);
  // Everything below the bars that is not white: the digits.
  const QImage image = drawn.Image();
  int inkBottom = barHeight;
  for (int y = image.height() - 1; y > barHeight; --y) {
    const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(row[x]) < 128;
    if (ink) {
      inkBottom = y + 1;
      break;
    }
  }
  return ModulesOf(drawing, QSize(width, inkBottom), QPoint(-barLeft, 0));
}

namespace {
// The grid of bars in a PDF for whatever printer takes it: 1/200 in where
// the PDF's own pixels fall on it. Modules of 2 or 3 of its dots (1/100 or
// 3/200 in) are whole dots of the common printers, 200, 300 and 600 dpi,
// under every rasteriser, and drift by a hundredth of a dot per module at
// 203 dpi; 1/96 in (2.08 dots at 200 dpi, 2.11 at 203) gives bars of two
// dots and three by where they fall, and scanners take 1 for 7 and 2 for 8
// in them. Elsewhere bars keep exact shapes.
int PdfBarGrid(int dpi) {
  if (dpi % 200 == 0) return 200;
  if (dpi % 100 == 0) return 100;
  return 0;
}
// An EAN-13 in such a PDF: modules of 3/200 in (0.38 mm, 1.44 times 1/96 in),
// whole dots (3, 4.5 and 9) at 200, 300 and 600 dpi and 3.05 at 203, where a
// module of 2 dots plus or minus the dot that a rasteriser's fill rule
// takes or gives is too coarse to tell the digits apart. The bars, their
// quiet zones and the leading digit still fit the program's 2 in cell.
int PdfEanModuleDots(int dots, const platform::PrinterDevice &device, barcode::TBarType type) {
  return device.KeepsExactShapes() && dots == 200 && type == barcode::bcCodeEAN13 ? 3 : 0;
}
}  // namespace

LabelGeometry GeometryOf(int column, int row) {
  return LabelGeometry{2.0 * column + 0.25, 2.0 * column + 0.35, 2.0 * column + 2.0,
                       row * 0.2 * 8 + 0.1};
}

QString UpperLatin(const QString &text) {
  QString out = text;
  for (QChar &ch : out)
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 'a' + 'A');
  return out;
}

void ConfigureLabelPrintObject(TMWPrintObject &p) {
  p.SetAutomaticPaging(false);  // labels make their own page breaks
  p.SetShowProgress(true);
  p.SetShowCancelBtn(false);
  p.SetProgressBarMax(100);
  p.SetProgressBarInc(1);
  // Text with a clear background: the opaque cell of one row's top rule would
  // erase the descenders of the shop name above it.
  p.SetTransparent(true);
  p.SetMeasurement(mtInches);
  p.SetProgressFormColor(clInfoBk);
  p.SetProgressTextColor(clBlack);
  p.SetPrintPageNumbers(false);
  p.SetShowTotalPages(true);
  p.SetAutoPageFeed(true);
}

void ConfigureLabelBarcode(barcode::TBarCode &b) {
  b.SetBarCode(QString());  // a code held from before may not suit the new type
  b.font().SetName(QStringLiteral("宋体"));
  b.font().SetHeight(-14);
  b.SetModul(1);
  b.SetRatio(2.6);
  b.SetTextShow(barcode::tsBarCode);
  b.SetTextPosition(barcode::tpBottomLeft);
  b.SetBarType(barcode::bcCodeEAN13);
  b.SetBarCode(QStringLiteral("6901028095884"));
}

bool LabelLayout::StartLabelJob() {
  MWPrintObject1->SetStartPercent(P3_Seventy);
  MWPrintObject1->SetPreview(FPreview);
  MWPrintObject1->SetStreamPagesToPrinter(!FPreview);  // a job without preview streams
  // A job printed straight away can be stopped from its progress window.
  MWPrintObject1->SetShowCancelBtn(!FPreview);
  MWPrintObject1->SetShowPrintDialog(false);
  SetStockPage(*MWPrintObject1, Options.stock);
  MWPrintObject1->SetOrientation(poPortrait);
  return MWPrintObject1->Start();
}

bool LabelLayout::DrawBarcode(const QString &text) {
  Image2->Clear();
  if (text.size() <= 1) return false;  // "-" and single characters: no barcode
  BarCode1->SetBarCode(QString());
  const barcode::TBarType type = ChooseBarType(text);
  BarCode1->SetBarType(type);
  BarCode1->SetRatio(2.0);
  BarCode1->SetBarCode(type == barcode::bcCodeEAN13 ? barcode::PrintedCode(text) : text);
  // Drawing on the empty image gives it a white picture of its own size.
  Image2->SetSize(kScratchWidth, kScratchHeight);
  // On a printer whose nearest whole module is more than 1/96 in (2 dots
  // of a 150 dpi printer, 1/75 in) the picture grows: its bars are made
  // shorter by as much, so that they end where they end at 1/96 in and the
  // price below them is not printed over them.
  int barHeight = 40;
  if (MWPrintObject1) {
    const int dots = BarcodeDotGrid(Options, MWPrintObject1->Device());
    if (dots > 0) {
      const double grow = std::max(1L, std::lround(dots / 96.0)) * 96.0 / dots;
      if (grow > 1.01) barHeight = static_cast<int>(std::lround(40 / grow));
    }
  }
  const barcode::BarDrawing drawing =
      BarCode1->Shapes(Image2->canvas(), Fbarformated ? 8 : 0, 0, barHeight);
  barcode::H_DrawShapes(Image2->canvas(), drawing);
  Barcode2 = ModulesOf(drawing, QSize(kScratchWidth, kScratchHeight), QPoint());
  return true;
}

QRectF PrintableArea(const platform::PrinterDevice &device) {
  const QMarginsF strips = device.UnprintableInches();
  const int dpiX = device.LogicalDpiX(), dpiY = device.LogicalDpiY();
  const QSize page = device.PhysicalPageSize();
  if (dpiX <= 0 || dpiY <= 0 || page.isEmpty()) return QRectF();
  // Less than half a dot is no strip.
  const double least = 0.5 / std::max(dpiX, dpiY);
  if (strips.left() < least && strips.top() < least && strips.right() < least &&
      strips.bottom() < least)
    return QRectF();
  return QRectF(0, 0, double(page.width()) / dpiX, double(page.height()) / dpiY) - strips;
}

void LabelLayout::NoteInk(double x, double y, double w, double h) {
  if (outsideSaid_ || printable_.isEmpty() || w <= 0 || h <= 0) return;
  // Half a dot of slack: ink on the edge's own dot prints.
  const double slack = 0.5 / 600;
  const double over[4] = {printable_.top() - y, printable_.left() - x,
                          (y + h) - printable_.bottom(), (x + w) - printable_.right()};
  const char16_t *sides[4] = {u"上边", u"左边", u"下边", u"右边"};
  QStringList said;
  for (int i = 0; i < 4; ++i)
    if (over[i] > slack)
      said << QStringLiteral("%1 %2 毫米")
                  .arg(QString::fromUtf16(sides[i]), QString::number(over[i] * 25.4, 'f', 1));
  if (said.isEmpty()) return;
  outsideSaid_ = true;
  const platform::PrinterDevice &device = MWPrintObject1->Device();
  const QMarginsF strips = device.UnprintableInches() * 25.4;
  platform::ShowWarning(
      QStringLiteral("第 %1 个标签有文字或条码在打印机“%2”印不到的纸边上（超出%3），"
                     "那一部分印不出来。这台打印机的纸边：上 %4、下 %5、左 %6、右 %7 毫米。"
                     "请在“打印设置”中调整偏移，或选用适合这台打印机的标签纸；"
                     "校准页上的虚线框标出它能印到的地方。其他标签也可能这样。")
          .arg(QString::number(CurrentLabel + 1), device.PrinterName(),
               said.join(QStringLiteral("、")), QString::number(strips.top(), 'f', 1),
               QString::number(strips.bottom(), 'f', 1), QString::number(strips.left(), 'f', 1),
               QString::number(strips.right(), 'f', 1)),
      QStringLiteral("提示："));
}

void LabelLayout::RunBatch() {
  LabelsPrinted = 0;
  JobStarted = false;
  JobStarted = StartLabelJob();
  outsideSaid_ = false;
  printable_ = JobStarted ? PrintableArea(MWPrintObject1->Device()) : QRectF();
  CurrentPage = 0;
  // Labels laid out when each page was finished.
  std::vector<int> pageEnds;
  const LabelStock &stock = Options.stock;
  const bool fitted = !stock.IsDefault();
  const bool tagged = Tag && !Tag->IsClassic();
  TagLeftOut.clear();
  // The first page starts at the chosen cell, counted across, then down.
  const int first = std::clamp(Options.startCell, 1, stock.CellsPerPage()) - 1;
  int c = first % stock.columns, r = first / stock.columns;
  const int count = aabb.size();
  int shownShare = 0;
  bool linesSaid = false;
  for (int k = 0; k < count; ++k) {
    CurrentLabel = k;
    DescriptorParts parts = SplitDescriptor(aabb[k]);
    Fjiage = parts.price;
    if (!fitted && !tagged && parts.lines.size() > kMostLines) {
      if (!linesSaid) {
        linesSaid = true;
        const bool hasBarcode = parts.barcode.size() >= kMinimumPrintedLength;
        const QString name = hasBarcode ? parts.barcode : parts.lines.first();
        platform::ShowWarning(
            QStringLiteral("第 %1 个标签（%2）有 %3 行文字，标签上只印得下 %4 行：多出的行没有印，"
                           "单价和店名照印。其他标签有多出的行也这样处理。")
                .arg(QString::number(k + 1), name.left(40), QString::number(parts.lines.size()),
                     QString::number(kMostLines)),
            QStringLiteral("提示："));
      }
      parts.lines = parts.lines.mid(0, kMostLines);
    }
    if (tagged) {
      WriteTagLayoutLabel(parts, c, r);
    } else if (fitted) {
      WriteFittedLabel(parts.barcode, parts.lines, c, r);
    } else {
      DrawBarcode(parts.barcode);
      WriteLabel(parts.lines, c, r);
    }
    if (++c == stock.columns) {
      c = 0;
      ++r;
    }
    // A new page after the page's last cell, but not after the last label:
    // that would feed a blank sheet of label stock.
    if (r == stock.rows && k + 1 < count) {
      c = 0;
      r = 0;
      pageEnds.push_back(k + 1);
      MWPrintObject1->NewPage();
      ++CurrentPage;
    }
    if (OnLabelDone) OnLabelDone(k + 1, count);
    // The progress window shows the share recorded, painted at once (and
    // the message loop turns) each time it grows by a step.
    const int share = static_cast<int>((k + 1) * 100LL / count);
    if (share != shownShare) MWPrintObject1->UpdateBar(shownShare = share);
    // Cancelled (or the printer refused the job): nothing more is laid out.
    if (!MWPrintObject1->PrintingStatus()) break;
  }
  CurrentLabel = -1;
  pageEnds.push_back(count);
  FinishLabelJob();
  if (FPreview) {
    LabelsPrinted = JobStarted ? count : 0;
  } else if (JobStarted) {
    const int pages = MWPrintObject1->PagesDelivered();
    LabelsPrinted = pages <= 0 ? 0 : pageEnds[std::min<size_t>(size_t(pages), pageEnds.size()) - 1];
  }
}

void LabelLayout::WriteLabel(const QStringList &lines, int c, int r) {
  TMWPrintObject &p = *MWPrintObject1;
  LabelGeometry g = GeometryOf(c, r);
  // The printer's offset moves the whole label.
  const double dx = Options.offsetXMm / 25.4,
               dy = Options.offsetYMm / 25.4 + PitchShift(Options, r, CurrentPage);
  g.x0 += dx;
  g.xt += dx;
  g.xr += dx;
  g.y0 += dy;
  const double cellBottom = g.y0 + kRowPitch;
  p.SetMeasure(mtInches);
  p.SetFontSize(8);
  p.WriteLine(g.x0, g.y0, kRuleText);

  // Text inside the cell only: clipped at the right dotted edge, and a line
  // that would reach below the cell (into the next label) is left out.
  auto write = [&](double y, const QString &text) {
    if (y + p.GetLineHeightInches() > cellBottom + 1e-6) return;
    const QString fitted = FittedText(p, text, g.xr - g.xt);
    p.WriteLine(g.xt, y, fitted);
    if (!fitted.isEmpty()) NoteInk(g.xt, y, p.GetTextWidthInches(fitted), p.GetLineHeightInches());
  };

  const double step = lines.size() >= kTightLines ? kTightLineStep : kLineStep;
  double y = g.y0;
  for (const QString &line : lines) {
    y += step;
    write(y, UpperLatin(line));
  }

  double bottom;
  const bool hasPrice = Fjiage.size() >= 2;
  const int dots = Image2->IsEmpty() ? 0 : BarcodeDotGrid(Options, p.Device());
  QRectF clear;  // the bars and their quiet zones
  if (!Image2->IsEmpty()) {
    Barcode2.moduleDots = PdfEanModuleDots(dots, p.Device(), BarCode1->BarType());
    const bool ean = BarCode1->BarType() == barcode::bcCodeEAN13;
    const QRectF bars =
        WriteBarcode(p, Barcode2, g.xt, y + kLineStep, cellBottom, g.x0 + 2.0, ean ? 7 : 10,
                     BarCode1->BarCode(), dots, ean ? 11 : 10, &clear);
    NoteInk(bars.x(), bars.y(), bars.width(), bars.height());
    p.SetMeasure(mtInches);
    if (hasPrice) {
      p.SetFontSize(9);
      p.SetFontStyle(platform::fsBold);
      write(y + 0.57, Fjiage);
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.7, Fgongmi);
      bottom = y + 0.7;
    } else {
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.57, Fgongmi);
      bottom = y + 0.57;
    }
  } else {
    if (hasPrice) {
      p.SetFontSize(9);
      p.SetFontStyle(platform::fsBold);
      write(y + kLineStep, Fjiage);
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.3, Fgongmi);
    } else {
      p.SetFontStyle(0);
      p.SetFontSize(8);
      write(y + 0.3, Fgongmi);
    }
    bottom = y + 0.3;
  }

  // Dotted edges, at most 18 dots so that a label stays inside its row;
  // none inside a code's quiet zone (a long code at 203 dpi reaches them).
  p.SetFontSize(5);
  const double dotW = p.GetTextWidthInches(QStringLiteral(".")), dotH = p.GetLineHeightInches();
  double yd = g.y0;
  for (double x : {g.x0, g.xr}) {
    yd = g.y0;
    for (int dots = 0; dots < kMaxDots;) {
      yd += kDotStep;
      if (!clear.intersects(QRectF(x, yd, dotW, dotH))) p.WriteLine(x, yd, QStringLiteral("."));
      ++dots;
      if (!(yd < bottom + 0.2)) break;
    }
  }
  p.SetFontSize(6);
  p.WriteLine(g.x0, yd + 0.13, kRuleText);
}

double PitchShift(const LabelJobOptions &o, int row, int page) {
  const LabelStock &s = o.stock;
  const int steps = s.roll ? page : row;
  return steps * (s.cellHeightMm + s.gapYMm) * o.pitchPercent / 100.0 / 25.4;
}

CellBox CellOf(const LabelJobOptions &o, int column, int row, int page) {
  const LabelStock &s = o.stock;
  return CellBox{
      (s.leftMm + column * (s.cellWidthMm + s.gapXMm) + o.offsetXMm) / 25.4,
      (s.topMm + row * (s.cellHeightMm + s.gapYMm) + o.offsetYMm) / 25.4 + PitchShift(o, row, page),
      s.cellWidthMm / 25.4, s.cellHeightMm / 25.4};
}

int BarcodeDotGrid(const LabelJobOptions &o, const platform::PrinterDevice &device) {
  if (o.dotsPerInch >= 0) return o.dotsPerInch;
  const int dpi = std::max(0, device.LogicalDpiX());
  // A PDF file keeps exact shapes for whatever printer takes it, unless it is
  // made for a printer of fewer than two dots to a module of 1/96 in: there
  // a module of 1.5 dots prints as bars of one dot or two, which scanners
  // misread, so the bars go on whole dots of that printer.
  if (device.KeepsExactShapes() && dpi >= 2 * 96) return PdfBarGrid(dpi);
  return dpi;
}

void SetStockPage(TMWPrintObject &p, const LabelStock &stock) {
  if (!stock.roll && std::abs(stock.pageWidthMm - 210.0) < 0.5 &&
      std::abs(stock.pageHeightMm - 297.0) < 0.5)
    p.SetPaperSize(PAPER_A4);
  else
    p.SetCustomPaperSize(static_cast<float>(stock.pageWidthMm / 25.4),
                         static_cast<float>(stock.pageHeightMm / 25.4));
}

namespace {

// The fitted label's measures, in inches and points. Sizes follow the cell
// against the 2.0 x 1.6 in cell of the program's own sheet; no text is
// smaller than 5 pt.
constexpr int kMinPoints = 5;
constexpr double kPadX = 0.03;                // cell edge to the dotted edge
constexpr double kPadY = 0.03;                // cell edge to the first and last line
constexpr double kMinBarInches = 5.0 / 25.4;  // bars lower than this scan badly

int ScaledPoints(double points, double scale) {
  return std::max(kMinPoints, static_cast<int>(std::lround(points * scale)));
}

double LineHeightAt(TMWPrintObject &p, int points, bool bold = false) {
  p.SetFontStyle(bold ? unsigned(platform::fsBold) : 0u);
  p.SetFontSize(static_cast<std::uint16_t>(points));
  const double h = p.GetLineHeightInches();
  p.SetFontStyle(0);
  return h;
}

// Modules of light margin a scanner needs on each side of the bars.
void QuietZones(barcode::TBarType type, int &left, int &right) {
  if (type == barcode::bcCodeEAN13) {
    left = 11;
    right = 7;
  } else {
    left = right = 10;
  }
}

}  // namespace

void LabelLayout::WriteFittedLabel(const QString &barcodeText, const QStringList &lines, int c,
                                   int r) {
  TMWPrintObject &p = *MWPrintObject1;
  p.SetMeasure(mtInches);
  const CellBox cell = CellOf(Options, c, r, CurrentPage);
  const double scale = std::min(cell.w / 2.0, cell.h / 1.6);
  const int rulePoints = ScaledPoints(8, scale), textPoints = ScaledPoints(8, scale),
            pricePoints = ScaledPoints(9, scale), footPoints = ScaledPoints(6, scale),
            dotPoints = kMinPoints;
  const double ruleH = LineHeightAt(p, rulePoints), textH = LineHeightAt(p, textPoints),
               priceH = LineHeightAt(p, pricePoints, true), footH = LineHeightAt(p, footPoints),
               dotH = LineHeightAt(p, dotPoints);
  p.SetFontSize(static_cast<std::uint16_t>(dotPoints));
  const double dotW = p.GetTextWidthInches(QStringLiteral("."));
  const double left = cell.x + kPadX, right = cell.x + cell.w - kPadX;  // dots inside these
  const double xt = left + std::max(0.1 * scale, dotW + 0.02);
  const double xe = right - dotW - 0.02;
  const double top = cell.y + kPadY, bottom = cell.y + cell.h - kPadY;

  // The barcode as the default layout draws it, cut to its bars, digits and
  // quiet zones; it is printed k times its 96-per-inch size.
  Image2->Clear();
  int dots = BarcodeDotGrid(Options, p.Device());
  // On a PDF's grid of bars (see PdfBarGrid) no module is under 1/100 in.
  const int leastDots =
      p.Device().KeepsExactShapes() && Options.dotsPerInch < 0 && dots > 0 && dots % 100 == 0
          ? dots / 100
          : 1;
  const bool hasBarcode = barcodeText.size() >= kMinimumPrintedLength;
  int barLeft = 0, barWidth = 0, quietL = 0, quietR = 0;
  double k = 1.0;
  barcode::TBarType type = barcode::bcCodeEAN13;
  if (hasBarcode) {
    BarCode1->SetBarCode(QString());
    type = ChooseBarType(barcodeText);
    BarCode1->SetBarType(type);
    BarCode1->SetRatio(2.0);
    BarCode1->SetBarCode(type == barcode::bcCodeEAN13 ? barcode::PrintedCode(barcodeText)
                                                      : barcodeText);
    barLeft = Fbarformated ? 8 : 0;
    barWidth = BarCode1->GetBarWidth();
    QuietZones(type, quietL, quietR);
    // The bars and their quiet zones may take the cell's whole width
    // between its margins; the quiet zones are white and cover nothing.
    const double width = (barWidth + quietL + quietR) / 96.0;
    k = std::min(1.0, (right - left) / width);
    if (dots > 0) {
      // A whole number of device dots per module: the largest that fits,
      // up to twice the program's module of 1/96 in.
      const int most = std::max(1, static_cast<int>(2.0 * dots / 96.0));
      const int n =
          std::clamp(static_cast<int>(std::floor((right - left) / width * dots / 96.0)), 1, most);
      if (n >= leastDots)
        k = n * 96.0 / dots;
      else
        dots = 0;  // too wide for the grid: exact shapes, scaled to fit
    }
  }
  // Draws the bars barHeight pixels high and keeps their modules, cut to
  // the bars, digits and quiet zones, in Barcode2; returns their height.
  auto drawBarcode = [&](int barHeight) {
    Barcode2 = DrawnModules(*BarCode1, barLeft, quietL, barWidth + quietL + quietR, barHeight);
    return Barcode2.size.height();
  };
  int preferredBar = std::max(12, static_cast<int>(std::lround(40 * scale)));
  int digitsPx = 0, coveredPx = 0;
  if (hasBarcode) {
    digitsPx = drawBarcode(preferredBar) - preferredBar;
    // The human-readable text of some codes (Code 128, Code 39) stands in
    // the bars' foot: a scan line crosses every bar only above it.
    for (const TBarcodeModules::Text &text : Barcode2.texts)
      coveredPx = std::max(coveredPx, preferredBar - text.cell.top());
  }
  // Bars clear of their text at least kMinBarInches high, whatever goes.
  const int minimumBar = static_cast<int>(std::ceil(kMinBarInches * 96.0 / k)) + coveredPx;
  preferredBar = std::max(preferredBar, minimumBar);
  auto barcodeHeight = [&](int bar) { return (bar + digitsPx) * k / 96.0 + 0.02 * scale; };

  // What goes on the label, top to bottom, each with its weight: the lower
  // the weight, the sooner it is left out when the cell has no room.
  enum Kind { kRule, kLine, kBarcode, kPrice, kShop, kFootRule };
  struct Item {
    Kind kind;
    int weight;
    double height;
    QString text;
    bool kept = false;
  };
  std::vector<Item> items;
  items.push_back({kRule, 1, ruleH, kRuleText});
  for (int i = 0; i < lines.size(); ++i)
    items.push_back({kLine, i == 0 ? 50 : 10 - std::min(i, 8), textH, UpperLatin(lines[i])});
  const bool hasPrice = Fjiage.size() >= 2;
  if (hasBarcode) items.push_back({kBarcode, 100, 0.0, QString()});
  // The price whole, on as many lines as its width needs.
  if (hasPrice) {
    p.SetFontStyle(platform::fsBold);
    p.SetFontSize(static_cast<std::uint16_t>(pricePoints));
    const QStringList pieces = WrappedText(p, Fjiage, xe - xt);
    p.SetFontStyle(0);
    for (const QString &piece : pieces) items.push_back({kPrice, 100, priceH, piece});
  }
  items.push_back({kShop, 40, textH, Fgongmi});
  items.push_back({kFootRule, 0, footH, kRuleText});

  int bar = preferredBar;
  const double room = bottom - top;
  double used = 0;
  auto heightOf = [&](const Item &item) {
    return item.kind == kBarcode ? barcodeHeight(bar) : item.height;
  };
  // The barcode and the price first: the bars shrink to make them fit.
  for (Item &item : items)
    if (item.weight == 100) {
      item.kept = true;
      used += heightOf(item);
    }
  if (hasBarcode && used > room) {
    const double over = used - room;
    // (below the minimum only on a cell too small for both: the price is
    // kept whole)
    bar = std::max(1, bar - static_cast<int>(std::ceil(over * 96.0 / k)));
    used = 0;
    for (Item &item : items)
      if (item.kept) used += heightOf(item);
  }
  // Still too much: the price goes (all of it, never a part), then the bars.
  if (used > room)
    for (Item &item : items)
      if (item.kind == kPrice && item.kept) {
        item.kept = false;
        used -= item.height;
      }
  for (Item &item : items)
    if (used > room && item.kind == kBarcode && item.kept) {
      item.kept = false;
      used -= barcodeHeight(bar);
    }
  // Then the rest by weight; the bars give up height down to their minimum.
  std::vector<Item *> byWeight;
  for (Item &item : items)
    if (!item.kept && item.weight < 100) byWeight.push_back(&item);
  std::stable_sort(byWeight.begin(), byWeight.end(),
                   [](const Item *a, const Item *b) { return a->weight > b->weight; });
  const bool barcodeKept = std::any_of(items.begin(), items.end(),
                                       [](const Item &i) { return i.kind == kBarcode && i.kept; });
  for (Item *item : byWeight) {
    if (used + item->height <= room) {
      item->kept = true;
      used += item->height;
    } else if (barcodeKept && bar > minimumBar) {
      const double give = barcodeHeight(bar) - barcodeHeight(minimumBar);
      if (used - give + item->height <= room) {
        const double over = used + item->height - room;
        const int newBar = std::max(minimumBar, bar - static_cast<int>(std::ceil(over * 96.0 / k)));
        used -= barcodeHeight(bar) - barcodeHeight(newBar);
        bar = newBar;
        item->kept = true;
        used += item->height;
      }
    }
  }

  // Laid out top to bottom.
  auto write = [&](double y, int points, bool bold, double x, double width, const QString &text,
                   bool guide = false) {
    p.SetFontStyle(bold ? unsigned(platform::fsBold) : 0u);
    p.SetFontSize(static_cast<std::uint16_t>(points));
    const QString fitted = FittedText(p, text, width);
    p.WriteLine(static_cast<float>(x), static_cast<float>(y), fitted);
    if (!guide && !fitted.isEmpty())
      NoteInk(x, y, p.GetTextWidthInches(fitted), p.GetLineHeightInches());
    p.SetFontStyle(0);
  };
  double y = top;
  QRectF barcodeBox;  // the bars and their quiet zones, once printed
  for (const Item &item : items) {
    if (!item.kept) continue;
    switch (item.kind) {
      case kRule:
        write(y, rulePoints, false, left, right - left, item.text, true);
        break;
      case kFootRule:
        write(y, footPoints, false, left, right - left, item.text, true);
        break;
      case kLine:
      case kShop:
        write(y, textPoints, false, xt, xe - xt, item.text);
        break;
      case kPrice:
        write(y, pricePoints, true, xt, xe - xt, item.text);
        break;
      case kBarcode: {
        drawBarcode(bar);
        const double w = Barcode2.size.width() * k / 96.0;
        const double x = left + ((right - left) - w) / 2.0, yb = y + 0.01 * scale;
        p.PrintBarcode(static_cast<float>(x), static_cast<float>(yb), k, dots, Barcode2);
        const QRectF ink =
            InkBox(PlaceBarcode(x, yb, k, dots, Barcode2.size, Barcode2.moduleDots), Barcode2);
        NoteInk(ink.x(), ink.y(), ink.width(), ink.height());
        // (a little wider: on a printer the bars move to the dot left of x)
        barcodeBox = QRectF(x - 0.02, yb, w + 0.04, bar * k / 96.0);
        break;
      }
    }
    y += heightOf(item);
  }

  // Dotted edges down both sides, as far as the content goes.
  p.SetFontSize(static_cast<std::uint16_t>(dotPoints));
  const double step = std::max(0.08 * scale, dotH * 0.6);
  const double end = std::min(y, bottom);
  // A dot would be ink in a quiet zone of a code as wide as the cell: none
  // beside its bars.
  for (double x : {left, right - dotW})
    for (double yd = top; yd + dotH <= end + 1e-9; yd += step)
      if (!barcodeBox.intersects(QRectF(x, yd, dotW, dotH)))
        p.WriteLine(static_cast<float>(x), static_cast<float>(yd), QStringLiteral("."));
  p.SetFontSize(8);
}

void DrawCalibrationPage(TMWPrintObject &p, const LabelJobOptions &options, int labelNumber) {
  const LabelStock &stock = options.stock;
  p.SetMeasure(mtInches);
  p.SetPenColor(clBlack);
  const double mm = 1.0 / 25.4;
  // A label of a roll's run is moved by the run's pitch correction too.
  const int page = stock.roll && labelNumber > 0 ? labelNumber - 1 : 0;
  const double dx = options.offsetXMm * mm,
               dy = options.offsetYMm * mm + (stock.roll ? PitchShift(options, 0, page) : 0.0);
  auto line = [&](double x1, double y1, double x2, double y2) {
    p.DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
               static_cast<float>(y2), 1);
  };
  // Cell outlines, and a cross of 6 mm on each cell's top-left corner.
  for (int r = 0; r < stock.rows; ++r)
    for (int c = 0; c < stock.columns; ++c) {
      const CellBox b = CellOf(options, c, r, page);
      line(b.x, b.y, b.x + b.w, b.y);
      line(b.x + b.w, b.y, b.x + b.w, b.y + b.h);
      line(b.x + b.w, b.y + b.h, b.x, b.y + b.h);
      line(b.x, b.y + b.h, b.x, b.y);
      line(b.x - 3 * mm, b.y, b.x + 3 * mm, b.y);
      line(b.x, b.y - 3 * mm, b.x, b.y + 3 * mm);
      // The cross whose shift the user measures, at the cell's centre.
      const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
      line(cx - 3 * mm, cy, cx + 3 * mm, cy);
      line(cx, cy - 3 * mm, cx, cy + 3 * mm);
    }
  // Rulers from the page corner along the top and left edges: a tick each
  // millimetre, longer each 5, numbered each 10.
  const double pageW = stock.pageWidthMm, pageH = stock.pageHeightMm;
  p.SetFontStyle(0);
  p.SetFontSize(5);
  for (int t = 0; t <= static_cast<int>(pageW); ++t) {
    const double x = t * mm + dx;
    const double len = (t % 10 == 0 ? 4.0 : t % 5 == 0 ? 2.5 : 1.5) * mm;
    line(x, dy, x, dy + len);
    if (t % 10 == 0 && t > 0 && t + 4 < pageW)
      p.WriteLine(static_cast<float>(x + 0.3 * mm), static_cast<float>(dy + 3.0 * mm),
                  QString::number(t));
  }
  // Ticks without numbers along the bottom and right edges, from the same
  // corner: whatever the printer cuts off, two edges still show.
  for (int t = 0; t <= static_cast<int>(pageW); ++t) {
    const double x = t * mm + dx;
    const double len = (t % 10 == 0 ? 4.0 : t % 5 == 0 ? 2.5 : 1.5) * mm;
    line(x, pageH * mm + dy - len, x, pageH * mm + dy);
  }
  for (int t = 0; t <= static_cast<int>(pageH); ++t) {
    const double y = t * mm + dy;
    const double len = (t % 10 == 0 ? 4.0 : t % 5 == 0 ? 2.5 : 1.5) * mm;
    line(pageW * mm + dx - len, y, pageW * mm + dx, y);
  }
  for (int t = 0; t <= static_cast<int>(pageH); ++t) {
    const double y = t * mm + dy;
    const double len = (t % 10 == 0 ? 4.0 : t % 5 == 0 ? 2.5 : 1.5) * mm;
    line(dx, y, dx + len, y);
    if (t % 10 == 0 && t > 0 && t + 4 < pageH)
      p.WriteLine(static_cast<float>(dx + 4.5 * mm), static_cast<float>(y - 1.0 * mm),
                  QString::number(t));
  }
  // Where the printer prints: a dashed frame just inside its printable
  // area, when it has unprintable strips. What the rulers show outside it
  // does not print, nor does a label's text or barcode there.
  const QRectF printable = PrintableArea(p.Device());
  if (!printable.isEmpty()) {
    const double in = 0.3 * mm, dash = 2.0 * mm, gap = 1.0 * mm;
    const double x1 = printable.left() + in, y1 = printable.top() + in, x2 = printable.right() - in,
                 y2 = printable.bottom() - in;
    for (double x = x1; x < x2; x += dash + gap) {
      line(x, y1, std::min(x + dash, x2), y1);
      line(x, y2, std::min(x + dash, x2), y2);
    }
    for (double y = y1; y < y2; y += dash + gap) {
      line(x1, y, x1, std::min(y + dash, y2));
      line(x2, y, x2, std::min(y + dash, y2));
    }
  }
  // The caption, naming the stock as the settings list it (and saying what
  // the dashed frame is), in two or three lines
  // right of the left ruler's numbers; smaller (down to 5 pt) and then cut
  // where the page is narrow, so that it stays on a roll label.
  QStringList caption = {QStringLiteral("校准页  %1").arg(StockDisplayName(stock)),
                         QStringLiteral("偏移 %1, %2 mm")
                             .arg(QString::number(options.offsetXMm, 'f', 1),
                                  QString::number(options.offsetYMm, 'f', 1))};
  if (!printable.isEmpty()) caption << QStringLiteral("虚线框内是打印机能印到的地方");
  const double left = dx + 9 * mm;
  const double room = std::max(0.0, (pageW - 2) * mm - left);
  int points = 8;
  for (;; --points) {
    p.SetFontSize(static_cast<std::uint16_t>(points));
    double widest = 0;
    for (const QString &line : caption)
      widest = std::max(widest, double(p.GetTextWidthInches(line)));
    if (widest <= room || points == 5) break;
  }
  double y = dy + 8 * mm;
  for (const QString &line : caption) {
    p.WriteLine(static_cast<float>(left), static_cast<float>(y), FittedText(p, line, room));
    y += p.GetLineHeightInches();
  }
  // A label of a run, numbered below the centre cross, so that the drift
  // can be measured on the tenth.
  if (labelNumber > 0) {
    const CellBox b = CellOf(options, 0, 0, page);
    p.SetFontSize(10);
    p.SetFontStyle(platform::fsBold);
    p.WriteLine(static_cast<float>(b.x + b.w / 2 + 2 * mm),
                static_cast<float>(b.y + b.h / 2 + 1 * mm), QString::number(labelNumber));
    p.SetFontStyle(0);
  }
  p.SetFontSize(8);
}

void LabelLayout::FinishLabelJob() {
  MWPrintObject1->Quit();
}

}  // namespace labelprint
