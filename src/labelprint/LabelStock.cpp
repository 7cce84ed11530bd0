/*
 * Builds the table of built-in label stocks (A4 sheets and rolls) once, looks stocks up by name,
 * checks that a stock's cells fit its page, and turns a custom stock into one comma-separated
 * setting and back. Sheet, CentredSheet and Roll fill a LabelStock and its caption; MakeStocks
 * runs once, from the function-local static in BuiltInStocks. CheckStock tests its rules in a
 * fixed order and returns the message of the first that fails. StockToSetting writes the eleven
 * values in the order StockFromSetting reads them back.
 */
#include "labelprint/LabelStock.h"

#include <QLocale>
#include <cmath>

namespace labelprint {

namespace {

// Six significant digits with trailing zeros dropped, so 40.64 gives "40.64" and 50.0 gives "50";
// a setting keeps sizes only to that precision (123.4567 becomes "123.457").
QString Mm(double value) {
  return QString::number(value, 'g', 6);
}

// The page size is left at the LabelStock default of 210 x 297 mm. The caption rounds cells to one
// decimal, so 40.64 mm shows as 40.6.
LabelStock Sheet(const char *name, int columns, int rows, double cellW, double cellH, double top,
                 double left, double gapX = 0.0, double gapY = 0.0) {
  LabelStock s;
  s.name = QLatin1String(name);
  s.columns = columns;
  s.rows = rows;
  s.cellWidthMm = cellW;
  s.cellHeightMm = cellH;
  s.topMm = top;
  s.leftMm = left;
  s.gapXMm = gapX;
  s.gapYMm = gapY;
  s.caption = QStringLiteral("A4 %1×%2 (%3×%4 mm)")
                  .arg(columns)
                  .arg(rows)
                  .arg(QString::number(cellW, 'f', 1), QString::number(cellH, 'f', 1));
  return s;
}

// A sheet whose cells sit in the middle of the A4 page.
LabelStock CentredSheet(const char *name, int columns, int rows, double cellW, double cellH) {
  // For a4-3x8 this gives left (210 - 3 x 70) / 2 = 0 and top (297 - 8 x 37) / 2 = 0.5; for
  // a4-4x10, left 8 and top 21.5. Centred sheets have no gaps.
  const double left = (210.0 - columns * cellW) / 2.0;
  const double top = (297.0 - rows * cellH) / 2.0;
  return Sheet(name, columns, rows, cellW, cellH, top, left);
}

// A roll page is exactly one cell with no margins, which is the 1 x 1 shape CheckStock requires of
// a roll.
LabelStock Roll(const char *name, double w, double h) {
  LabelStock s;
  s.name = QLatin1String(name);
  s.roll = true;
  s.pageWidthMm = w;
  s.pageHeightMm = h;
  s.columns = 1;
  s.rows = 1;
  s.cellWidthMm = w;
  s.cellHeightMm = h;
  s.topMm = 0.0;
  s.leftMm = 0.0;
  s.caption = QStringLiteral("卷筒 %1×%2 mm").arg(Mm(w), Mm(h));
  return s;
}

std::vector<LabelStock> MakeStocks() {
  std::vector<LabelStock> out;
  // The program's own sheet: cells 2.0 x 1.6 in, 0.25 in from the left and
  // 0.1 in from the top of the printable area.
  out.push_back(Sheet("a4-4x7", 4, 7, 50.8, 40.64, 2.54, 6.35));
  out.push_back(CentredSheet("a4-3x8", 3, 8, 70.0, 37.0));
  out.push_back(CentredSheet("a4-4x10", 4, 10, 48.5, 25.4));
  // Right edge 4.7 + 5 x 38.1 + 4 x 2.5 = 205.2 mm and bottom 10.7 + 13 x 21.2 = 286.3 mm, both
  // inside A4.
  out.push_back(Sheet("a4-5x13", 5, 13, 38.1, 21.2, 10.7, 4.7, 2.5, 0.0));
  out.push_back(Roll("roll-40x30", 40.0, 30.0));
  out.push_back(Roll("roll-50x30", 50.0, 30.0));
  out.push_back(Roll("roll-60x40", 60.0, 40.0));
  return out;
}

}  // namespace

// Built on the first call and kept for the program's life, so pointers from FindStock and the
// reference from DefaultStock stay valid. The first entry is a4-4x7, the name IsDefault tests.
const std::vector<LabelStock> &BuiltInStocks() {
  static const std::vector<LabelStock> stocks = MakeStocks();
  return stocks;
}

const LabelStock &DefaultStock() {
  return BuiltInStocks().front();
}

QString StockDisplayName(const LabelStock &stock) {
  if (!stock.caption.isEmpty()) return stock.caption;
  return QStringLiteral("%1×%2 mm").arg(Mm(stock.pageWidthMm), Mm(stock.pageHeightMm));
}

const LabelStock *FindStock(const QString &name) {
  for (const LabelStock &s : BuiltInStocks())
    if (s.name == name) return &s;
  return nullptr;
}

QString CheckStock(const LabelStock &s) {
  // A hundredth of a millimetre of slack for sizes given to one decimal.
  constexpr double kSlack = 0.01;
  // The checks are written as !(in range) so that a NaN size fails them as well.
  if (!(s.pageWidthMm >= 10.0 && s.pageWidthMm <= 1000.0 && s.pageHeightMm >= 10.0 &&
        s.pageHeightMm <= 2000.0))
    return QStringLiteral("纸张尺寸应在 10 到 1000 毫米之间.");
  if (s.columns < 1 || s.rows < 1 || s.columns > 20 || s.rows > 50)
    return QStringLiteral("列数应为 1 到 20, 行数应为 1 到 50.");
  if (s.roll && (s.columns != 1 || s.rows != 1)) return QStringLiteral("卷筒标签每页只有一个标签.");
  if (!(s.cellWidthMm >= 10.0 && s.cellHeightMm >= 10.0))
    return QStringLiteral("标签的宽度和高度至少 10 毫米.");
  if (!(s.topMm >= 0.0 && s.leftMm >= 0.0 && s.gapXMm >= 0.0 && s.gapYMm >= 0.0))
    return QStringLiteral("边距和间距不能为负数.");
  // The last column and row add no gap after them. For the default sheet: right 6.35 + 4 x 50.8 =
  // 209.55 mm and bottom 2.54 + 7 x 40.64 = 287.02 mm.
  const double right = s.leftMm + s.columns * s.cellWidthMm + (s.columns - 1) * s.gapXMm;
  const double bottom = s.topMm + s.rows * s.cellHeightMm + (s.rows - 1) * s.gapYMm;
  if (right > s.pageWidthMm + kSlack)
    return QStringLiteral("标签超出纸张右边 %1 毫米.")
        .arg(QString::number(right - s.pageWidthMm, 'f', 1));
  if (bottom > s.pageHeightMm + kSlack)
    return QStringLiteral("标签超出纸张下边 %1 毫米.")
        .arg(QString::number(bottom - s.pageHeightMm, 'f', 1));
  return QString();
}

QString StockToSetting(const LabelStock &s) {
  QStringList parts{Mm(s.pageWidthMm),
                    Mm(s.pageHeightMm),
                    QString::number(s.columns),
                    QString::number(s.rows),
                    Mm(s.cellWidthMm),
                    Mm(s.cellHeightMm),
                    Mm(s.topMm),
                    Mm(s.leftMm),
                    Mm(s.gapXMm),
                    Mm(s.gapYMm),
                    s.roll ? QStringLiteral("1") : QStringLiteral("0")};
  return parts.join(QLatin1Char(','));
}

bool StockFromSetting(const QString &text, LabelStock &stock) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 11) return false;
  double v[11];
  for (int i = 0; i < 11; ++i) {
    bool ok = false;
    // The C locale always reads '.' as the decimal point, whatever the user's locale. A comma
    // cannot act as a decimal separator because commas split the fields.
    v[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
    if (!ok || !std::isfinite(v[i])) return false;
  }
  // Columns and rows must be whole numbers from 0 to 1000 so the int casts below are exact. Ranges
  // beyond that are not checked here, so a count of 0 still parses.
  auto whole = [](double x) { return x >= 0.0 && x <= 1000.0 && std::floor(x) == x; };
  if (!whole(v[2]) || !whole(v[3]) || (v[10] != 0.0 && v[10] != 1.0)) return false;
  LabelStock s;
  s.name = QStringLiteral("custom");
  s.pageWidthMm = v[0];
  s.pageHeightMm = v[1];
  s.columns = static_cast<int>(v[2]);
  s.rows = static_cast<int>(v[3]);
  s.cellWidthMm = v[4];
  s.cellHeightMm = v[5];
  s.topMm = v[6];
  s.leftMm = v[7];
  s.gapXMm = v[8];
  s.gapYMm = v[9];
  s.roll = v[10] == 1.0;
  s.caption = QStringLiteral("自定义 %1×%2 (%3×%4 mm)")
                  .arg(s.columns)
                  .arg(s.rows)
                  .arg(Mm(s.cellWidthMm), Mm(s.cellHeightMm));
  // The caller's stock is written only after every field has parsed.
  stock = s;
  return true;
}

}  // namespace labelprint
