#include "labelprint/TagLayoutPrint.h"

#include <QImage>
#include <QImageReader>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <functional>

#include "barcode/CheckDigit.h"
#include "barcode/Code2D.h"
#include "barcode/pBarCode.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

namespace labelprint {

namespace {

constexpr double kMm = 1.0 / 25.4;
// Bars clear of their digits lower than this scan badly.
constexpr double kLeastBarInches = 2.0 * kMm;

// Text broken into lines no wider than width: after the last blank, colon
// or Chinese character that fits, else between characters. Stops after
// `most` lines; `rest` gets what is left.
QStringList Wrap(TMWPrintObject &p, const QString &text, double width, int most, QString &rest) {
  QStringList lines;
  rest = text;
  while (!rest.isEmpty() && lines.size() < most) {
    if (p.GetTextWidthInches(rest) <= width) {
      lines << rest;
      rest.clear();
      break;
    }
    const QString fits = FittedText(p, rest, width);
    if (fits.isEmpty()) break;  // not one character fits
    int cut = static_cast<int>(fits.size());
    for (int i = cut; i > 0; --i) {
      const QChar c = rest[i - 1];
      if (c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QChar(0xFF1A) ||
          c.unicode() >= 0x2E80) {
        cut = i;
        break;
      }
    }
    lines << rest.left(cut);
    rest = rest.mid(cut);
    while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
  }
  return lines;
}

void UseFont(TMWPrintObject &p, const QString &family, const QString &base, int points, bool bold) {
  p.SetFontName(family.isEmpty() ? base : family);
  p.SetFontStyle(bold ? unsigned(platform::fsBold) : 0u);
  p.SetFontSize(static_cast<std::uint16_t>(points));
}

// Where a point of a text box lands on the page: u along the run of the
// text, v across its lines, both from the box's own start, turned by the
// element's rotation (counter-clockwise, as the print object turns text).
QPointF Turn(const QRectF &box, int rotation, double u, double v) {
  switch (rotation) {
    case 90:
      return {box.left() + v, box.bottom() - u};
    case 180:
      return {box.right() - u, box.bottom() - v};
    case 270:
      return {box.right() - v, box.top() + u};
    default:
      return {box.left() + u, box.top() + v};
  }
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

// A device that keeps exact shapes (a PDF file) takes modules on any grid;
// a printer only on its dots.
bool ExactDevice(TMWPrintObject &p) {
  return p.Device().KeepsExactShapes();
}

// The left or top edge of something of size `size` placed in [start,
// start + room] by alignment, moved onto the next dot of the grid so that
// it stays inside.
double OnDot(double at, int dots) {
  return dots > 0 ? std::ceil(at * dots - 1e-6) / dots : at;
}
// The last dot at or before `at`.
double DownToDot(double at, int dots) {
  return dots > 0 ? std::floor(at * dots + 1e-6) / dots : at;
}
// The whole dots of [start, end] only: what a code placed on the grid may
// take of a box.
QRectF DotsOf(const QRectF &box, int dots) {
  const double l = OnDot(box.left(), dots), t = OnDot(box.top(), dots);
  return QRectF(l, t, std::max(0.0, DownToDot(box.right(), dots) - l),
                std::max(0.0, DownToDot(box.bottom(), dots) - t));
}

}  // namespace

QString ElementName(const TagElement &e) {
  switch (e.kind) {
    case TagElementKind::Field:
      return e.field.section(QLatin1Char('|'), 0, 0);
    case TagElementKind::Price:
      return QStringLiteral("价格");
    case TagElementKind::Shop:
      return QStringLiteral("店名");
    case TagElementKind::Fixed:
      return QStringLiteral("文字“%1”").arg(e.text.left(10));
    case TagElementKind::Date:
      return QStringLiteral("日期");
    case TagElementKind::Phone:
      return QStringLiteral("价格监督电话");
    case TagElementKind::Barcode:
      return QStringLiteral("条码");
    case TagElementKind::Code2D:
      return e.code == barcode::Code2DType::QRCode ? QStringLiteral("二维码")
                                                   : QStringLiteral("Data Matrix 码");
    case TagElementKind::Line:
      return QStringLiteral("线条");
    case TagElementKind::Box:
      return QStringLiteral("方框");
    case TagElementKind::Picture:
      return QStringLiteral("图片");
  }
  return QString();
}

QString ElementText(const TagElement &e, const TagLabelData &data) {
  QString value;
  switch (e.kind) {
    case TagElementKind::Field:
      value = FieldValue(data.record.lines, e.field);
      break;
    case TagElementKind::Price:
      value = PriceValue(data.record.price);
      break;
    case TagElementKind::Shop:
      return data.shop;
    case TagElementKind::Fixed:
      return e.text;
    case TagElementKind::Date:
      return data.date.isValid() ? data.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    case TagElementKind::Phone:
      value = data.phone;
      break;
    default:
      return QString();
  }
  // The caption goes before a value only: a record without the field
  // prints nothing there.
  return value.isEmpty() ? QString() : e.text + value;
}

FittedLines FitText(TMWPrintObject &p, const QString &text, double run, double room, double points,
                    double minPoints, int maxLines) {
  FittedLines fit;
  // Never below the minimum, also where the cell scaled the size under it.
  const int least = std::max(1, static_cast<int>(std::ceil(minPoints - 1e-6)));
  const int most = std::max(least, static_cast<int>(std::floor(points + 1e-6)));
  const int kept = p.GetFontSize();
  // The largest size from least to most for which `fits` holds, the sizes
  // being in order (a larger size never fits where a smaller one does not);
  // 0 when none does. A size is measured anew for each font size, so the
  // search asks few of them.
  auto largest = [&](const std::function<bool(int)> &fits) {
    int lo = least, hi = most, found = 0;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (fits(mid)) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found;
  };
  auto lineHeight = [&](int size) {
    p.SetFontSize(static_cast<std::uint16_t>(size));
    return double(p.GetLineHeightInches());
  };
  // Shrink on one line.
  const int single = largest([&](int size) {
    return lineHeight(size) <= room + 1e-9 && p.GetTextWidthInches(text) <= run;
  });
  if (single > 0) {
    fit.points = single;
    fit.lineHeight = lineHeight(single);
    fit.lines = QStringList{text};
    p.SetFontSize(static_cast<std::uint16_t>(kept));
    return fit;
  }
  // Wrap: the largest size whose lines all fit.
  QStringList probe;
  const int wrapping = maxLines < 2 ? 0 : largest([&](int size) {
    const double h = lineHeight(size);
    const int lines = std::min(maxLines, static_cast<int>(std::floor(room / h + 1e-9)));
    if (lines < 2) return false;
    QString rest;
    probe = Wrap(p, text, run, lines, rest);
    return rest.isEmpty() && !probe.isEmpty();
  });
  if (wrapping > 0) {
    fit.points = wrapping;
    fit.lineHeight = lineHeight(wrapping);
    QString rest;
    const int lines =
        std::min(maxLines, static_cast<int>(std::floor(room / fit.lineHeight + 1e-9)));
    fit.lines = Wrap(p, text, run, lines, rest);
    p.SetFontSize(static_cast<std::uint16_t>(kept));
    return fit;
  }
  // Cut at the least size, on as many lines as there is room for.
  p.SetFontSize(static_cast<std::uint16_t>(least));
  const double h = p.GetLineHeightInches();
  const int lines = std::min(maxLines, static_cast<int>(std::floor(room / h + 1e-9)));
  if (lines >= 1) {
    QString rest;
    QStringList wrapped = Wrap(p, text, run, lines, rest);
    if (!wrapped.isEmpty()) {
      if (!rest.isEmpty() && wrapped.size() == lines) {
        // The last line takes as much of the rest as fits.
        wrapped.last() = FittedText(p, wrapped.last() + rest, run);
      }
      fit.points = least;
      fit.lineHeight = h;
      fit.lines = wrapped;
      fit.cut = true;
    }
  }
  p.SetFontSize(static_cast<std::uint16_t>(kept));
  return fit;
}

QStringList WriteTagLabel(TMWPrintObject &p, barcode::TBarCode &control, const TagLayout &layout,
                          const CellBox &cell, const TagLabelData &data, int dots) {
  p.SetMeasure(mtInches);
  const QString baseFont = p.GetFontName();
  const int deviceDpi = std::max(1, p.Device().LogicalDpiX());
  const double sx = cell.w / (layout.widthMm * kMm), sy = cell.h / (layout.heightMm * kMm);
  const double scale = std::min(sx, sy);
  const QRectF cellBox(cell.x, cell.y, cell.w, cell.h);
  struct Left {
    int priority;
    QString name;
  };
  std::vector<Left> left;
  auto leaveOut = [&](const TagElement &e, const QString &why) {
    left.push_back({e.priority, QStringLiteral("%1（%2）").arg(ElementName(e), why)});
  };
  // A pen of that many millimetres in the device's pixels, at least one.
  auto penPixels = [&](double mm) {
    return std::max(1, static_cast<int>(std::lround(mm * kMm * deviceDpi)));
  };

  for (const TagElement &e : layout.elements) {
    // The element's box on this cell, kept inside the cell.
    const QRectF box = QRectF(cell.x + e.box.x() * kMm * sx, cell.y + e.box.y() * kMm * sy,
                              e.box.width() * kMm * sx, e.box.height() * kMm * sy)
                           .intersected(cellBox);
    if (box.isEmpty() && e.kind != TagElementKind::Line) {
      leaveOut(e, QStringLiteral("在标签外"));
      continue;
    }
    if (e.IsText()) {
      const QString text = ElementText(e, data);
      if (text.isEmpty()) continue;
      const bool across = e.rotation == 90 || e.rotation == 270;
      const double run = across ? box.height() : box.width();
      const double room = across ? box.width() : box.height();
      UseFont(p, e.font, baseFont, std::max(1, int(e.points * scale)), e.bold);
      const FittedLines fit =
          FitText(p, text, run, room, e.points * scale, e.minPoints, e.maxLines);
      if (fit.points == 0) {
        leaveOut(e, QStringLiteral("放不下"));
        continue;
      }
      UseFont(p, e.font, baseFont, fit.points, e.bold);
      if (e.rotation != 0) p.SetFontAngle(e.rotation);
      const double v0 = (room - fit.lines.size() * fit.lineHeight) / 2.0;
      for (int i = 0; i < fit.lines.size(); ++i) {
        const QString &line = fit.lines[i];
        const double w = p.GetTextWidthInches(line);
        const double u0 = e.align == TagAlign::Center  ? (run - w) / 2.0
                          : e.align == TagAlign::Right ? run - w
                                                       : 0.0;
        const double v = v0 + i * fit.lineHeight;
        const QPointF at = Turn(box, e.rotation, u0, v);
        p.WriteLine(static_cast<float>(at.x()), static_cast<float>(at.y()), line);
        if (e.strike) {
          // Through the middle of the digits and of Chinese characters.
          const double mid = v + fit.lineHeight * 0.55;
          const QPointF a = Turn(box, e.rotation, u0, mid), b = Turn(box, e.rotation, u0 + w, mid);
          const int pen = penPixels(std::max(0.15, fit.points * 0.06 * 25.4 / 72.0));
          p.DrawLine(static_cast<float>(a.x()), static_cast<float>(a.y()),
                     static_cast<float>(b.x()), static_cast<float>(b.y()),
                     static_cast<std::uint16_t>(pen));
        }
      }
      if (e.rotation != 0) p.SetFontAngle(0);
      if (fit.cut) leaveOut(e, QStringLiteral("只印了一部分"));
      continue;
    }
    switch (e.kind) {
      case TagElementKind::Barcode: {
        const QString code = data.record.barcode;
        if (code.size() < kMinimumPrintedLength || code == QLatin1String("-")) break;
        control.SetBarCode(QString());
        const barcode::TBarType type = ChooseBarType(code);
        control.SetBarType(type);
        control.SetRatio(2.0);
        control.SetBarCode(type == barcode::bcCodeEAN13 ? barcode::PrintedCode(code) : code);
        int quietL = 0, quietR = 0;
        QuietZones(type, quietL, quietR);
        QRectF room = DotsOf(box, dots);
        const int barLeft = data.formatOne ? 8 : 0;
        const int barWidth = control.GetBarWidth();
        const int modules = barWidth + quietL + quietR;
        // Scales to try, largest first: on a grid a whole number of dots
        // per module, up to twice the program's module of 1/96 in; on
        // exact shapes the width of the box, down to modules of 0.1 mm.
        int grid = dots;
        std::vector<double> scales;
        auto onGrid = [&] {
          const int most = std::max(1, static_cast<int>(2.0 * grid / 96.0));
          const int n =
              std::min(most, static_cast<int>(std::floor(room.width() * grid / modules + 1e-6)));
          for (int i = n; i >= 1; --i) scales.push_back(i * 96.0 / grid);
        };
        if (grid > 0) onGrid();
        if (scales.empty() && ExactDevice(p) && grid != deviceDpi) {
          // Too wide for the PDF's grid of bars: whole dots of the printer
          // it is made for.
          grid = deviceDpi;
          room = DotsOf(box, grid);
          onGrid();
        }
        if (scales.empty() && ExactDevice(p)) {
          grid = 0;  // exact shapes
          room = box;
        }
        const double leastK = 0.1 / 25.4 * 96.0;  // modules under 0.1 mm no scanner reads
        if (grid <= 0)
          for (double k = std::min(2.0, room.width() * 96.0 / modules); k >= leastK; k *= 0.85)
            scales.push_back(k);
        if (scales.empty()) {
          leaveOut(e, QStringLiteral("标签太窄"));
          break;
        }
        auto draw = [&](int barHeight, TBarcodeModules &out) {
          out = DrawnModules(control, barLeft, quietL, modules, barHeight);
          return out.size.height();
        };
        // The bars as high as the box allows below their digits, at the
        // largest scale where they are high enough to scan; on a box too
        // low for the digits at any scale, without them.
        const barcode::TTextShow shown = control.TextShow();
        TBarcodeModules m;
        double k = 0;
        int bar = 0;
        for (bool digitsShown : {true, false}) {
          if (!digitsShown) {
            if (shown == barcode::tsNone) break;
            control.SetTextShow(barcode::tsNone);
          }
          const int probe = 40;
          const int digits = draw(probe, m) - probe;
          int covered = 0;
          for (const TBarcodeModules::Text &t : m.texts)
            covered = std::max(covered, probe - t.cell.top());
          for (double scale : scales) {
            const int rows = static_cast<int>(std::floor(room.height() * 96.0 / scale + 1e-6));
            if ((rows - digits - covered) * scale / 96.0 >= kLeastBarInches) {
              k = scale;
              bar = rows - digits;
              break;
            }
          }
          if (k > 0) break;
        }
        if (k > 0) draw(bar, m);
        control.SetTextShow(shown);
        if (k <= 0) {
          leaveOut(e, QStringLiteral("标签太矮"));
          break;
        }
        const double w = modules * k / 96.0;
        const double x = DownToDot(room.left() + (room.width() - w) / 2.0, grid);
        const double y = room.top();
        p.PrintBarcode(static_cast<float>(x), static_cast<float>(y), k, grid, m);
        break;
      }
      case TagElementKind::Code2D: {
        QString content = e.field.isEmpty() && !e.text.isEmpty()
                              ? e.text
                              : FieldValue(data.record.lines, e.field);
        if (content.isEmpty() && data.record.barcode.size() >= kMinimumPrintedLength &&
            data.record.barcode != QLatin1String("-"))
          content = data.record.barcode;
        if (content.isEmpty()) break;
        const barcode::Code2DMatrix matrix = barcode::EncodeCode2D(e.code, content);
        if (matrix.IsEmpty()) {
          leaveOut(e, matrix.error);
          break;
        }
        const int across = matrix.columns + 2 * matrix.quietZone;
        const int down = matrix.rows + 2 * matrix.quietZone;
        // Modules on whole dots: of the job's grid, or of the device.
        int grid = dots > 0 ? dots : deviceDpi;
        auto modulesFit = [&](int g) {
          const QRectF room = DotsOf(box, g);
          return static_cast<int>(
              std::floor(std::min(room.width() / across, room.height() / down) * g + 1e-6));
        };
        int n = modulesFit(grid);
        if (n < 1 && ExactDevice(p) && grid != deviceDpi) {
          grid = deviceDpi;
          n = modulesFit(grid);
        }
        if (n < 1) {
          leaveOut(e, QStringLiteral("放不下"));
          break;
        }
        TBarcodeModules m;
        m.size = QSize(across, down);
        m.shownRows = down;
        for (int r = 0; r < matrix.rows; ++r)
          for (int c = 0; c < matrix.columns;) {
            if (!matrix.Dark(r, c)) {
              ++c;
              continue;
            }
            int end = c;
            while (end < matrix.columns && matrix.Dark(r, end)) ++end;
            m.bars.emplace_back(c + matrix.quietZone, r + matrix.quietZone, end - c, 1);
            c = end;
          }
        const double k = n * 96.0 / grid;
        const QRectF room = DotsOf(box, grid);
        const double w = double(across * n) / grid, h = double(down * n) / grid;
        const double x = DownToDot(room.left() + (room.width() - w) / 2.0, grid);
        const double y = DownToDot(room.top() + (room.height() - h) / 2.0, grid);
        p.PrintBarcode(static_cast<float>(x), static_cast<float>(y), k, grid, m);
        break;
      }
      case TagElementKind::Line: {
        const int pen = penPixels(e.lineMm);
        const double half = pen / 2.0 / deviceDpi;
        if (box.width() >= box.height()) {
          const double y = std::clamp(box.center().y(), box.top() + half, box.bottom() - half);
          p.DrawLine(static_cast<float>(box.left() + half), static_cast<float>(y),
                     static_cast<float>(box.right() - half), static_cast<float>(y),
                     static_cast<std::uint16_t>(pen));
        } else {
          const double x = std::clamp(box.center().x(), box.left() + half, box.right() - half);
          p.DrawLine(static_cast<float>(x), static_cast<float>(box.top() + half),
                     static_cast<float>(x), static_cast<float>(box.bottom() - half),
                     static_cast<std::uint16_t>(pen));
        }
        break;
      }
      case TagElementKind::Box: {
        const int pen = penPixels(e.lineMm);
        const double half = pen / 2.0 / deviceDpi + 0.5 / deviceDpi;
        if (box.width() <= 2 * half || box.height() <= 2 * half) {
          leaveOut(e, QStringLiteral("放不下"));
          break;
        }
        p.DrawTheBox(static_cast<float>(box.left() + half), static_cast<float>(box.top() + half),
                     static_cast<float>(box.right() - half),
                     static_cast<float>(box.bottom() - half), static_cast<std::uint16_t>(pen));
        break;
      }
      case TagElementKind::Picture: {
        QImageReader reader(e.picture);
        QImage image = reader.read();
        if (image.isNull()) {
          leaveOut(e, QStringLiteral("图片文件读不出"));
          break;
        }
        // One bit: thermal printers print no grey.
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                    .convertToFormat(QImage::Format_RGB32);
        const double f = std::min(box.width() / image.width(), box.height() / image.height());
        const double w = image.width() * f, h = image.height() * f;
        p.PrintGraphic(static_cast<float>(box.left() + (box.width() - w) / 2),
                       static_cast<float>(box.top() + (box.height() - h) / 2),
                       static_cast<float>(w), static_cast<float>(h), platform::Picture(image));
        break;
      }
      default:
        break;
    }
  }
  UseFont(p, QString(), baseFont, 8, false);
  std::stable_sort(left.begin(), left.end(),
                   [](const Left &a, const Left &b) { return a.priority < b.priority; });
  QStringList names;
  for (const Left &l : left) names << l.name;
  return names;
}

}  // namespace labelprint

namespace labelprint {

void LabelLayout::WriteTagLayoutLabel(const DescriptorParts &parts, int c, int r) {
  TagLabelData data;
  data.record = parts;
  data.shop = Fgongmi;
  data.phone = PriceTelephone;
  data.date = QDate::currentDate();
  data.formatOne = Fbarformated;
  TMWPrintObject &p = *MWPrintObject1;
  const QStringList left = WriteTagLabel(p, *BarCode1, *Tag, CellOf(Options, c, r, CurrentPage),
                                         data, BarcodeDotGrid(Options, p.Device()));
  if (left.isEmpty() || !TagLeftOut.isEmpty()) return;
  // Said once a job, at the first label that needs it.
  TagLeftOut = left;
  const QString name = parts.barcode.size() >= kMinimumPrintedLength ? parts.barcode
                       : parts.lines.isEmpty()                       ? parts.price
                                                                     : parts.lines.first();
  platform::ShowWarning(QStringLiteral("第 %1 个标签（%2）在版式“%3”里有放不下的内容，依次是：%4。"
                                       "其他标签有放不下的内容也这样处理。")
                            .arg(QString::number(CurrentLabel + 1), name.left(40), Tag->name,
                                 left.join(QStringLiteral("、"))),
                        QStringLiteral("提示："));
}

}  // namespace labelprint
