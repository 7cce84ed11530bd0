#pragma once
// Label stock and the options of one label job: which sheet (or roll) the
// labels go on, the cell the first label takes, and the printer's offset.
// The default stock is the program's own A4 sheet of 4 x 7 cells of
// 2.0 x 1.6 in; with default options a job lays out exactly as it always has.
#include <QString>
#include <QStringList>
#include <vector>

namespace labelprint {

struct LabelStock {
  QString name;     // "a4-4x7", "roll-40x30", "custom"
  QString caption;  // shown in the settings dialog, e.g. "A4 4×7 (50.8×40.6 mm)"
  double pageWidthMm = 210.0;
  double pageHeightMm = 297.0;
  bool roll = false;  // one label per page, the page the size of the label
  int columns = 4;
  int rows = 7;
  double cellWidthMm = 50.8;
  double cellHeightMm = 40.64;
  double topMm = 2.54;  // page edge (or the print object's origin) to the first cell
  double leftMm = 6.35;
  double gapXMm = 0.0;  // between columns
  double gapYMm = 0.0;  // between rows

  int CellsPerPage() const { return columns * rows; }
  bool IsDefault() const { return name == QLatin1String("a4-4x7"); }
};

// The name a user sees for a stock: its caption ("卷筒 50×30 mm"), never
// its internal name; a stock without one is named by its size.
QString StockDisplayName(const LabelStock &stock);

// Built-in stocks in the order the settings dialog lists them; the first is
// the default.
const std::vector<LabelStock> &BuiltInStocks();
const LabelStock &DefaultStock();
// nullptr for an unknown name.
const LabelStock *FindStock(const QString &name);
// An empty string when every cell fits the page; otherwise a Chinese message
// saying what does not fit.
QString CheckStock(const LabelStock &stock);

// A custom stock kept in the settings file as one value:
// "pageW,pageH,columns,rows,cellW,cellH,top,left,gapX,gapY,roll" (mm, roll 0/1).
QString StockToSetting(const LabelStock &stock);
// false when the text is not such a value.
bool StockFromSetting(const QString &text, LabelStock &stock);

struct LabelJobOptions {
  LabelStock stock = DefaultStock();
  int startCell = 1;       // 1 .. stock.CellsPerPage(): first page only
  double offsetXMm = 0.0;  // -10.0 .. 10.0, positive moves right
  double offsetYMm = 0.0;  // -10.0 .. 10.0, positive moves down
  // How much the printer's feed differs from the stock's pitch, in percent
  // of the pitch (-2.0 .. 2.0): each label of a roll, or each row of a
  // sheet, is moved down that share of a pitch more than the one before.
  double pitchPercent = 0.0;
  // Barcode bars on whole device dots of this many per inch: -1 the
  // printer's own resolution (none for a PDF file of 192 dpi or more, which
  // keeps exact shapes),
  // 0 never, N a device of N dots per inch.
  int dotsPerInch = -1;
};

// Dots per inch of the printer a stock is made for (203 for the thermal
// printers of roll labels); 0 when it has none in particular.
inline int StockPrinterDpi(const LabelStock &stock) {
  return stock.roll ? 203 : 0;
}

// Settings keys in the "falbes" section of qvu.ini.
inline const QString kPrinterKey = QStringLiteral("printer");  // queue name; empty = 系统默认打印机
inline const QString kOffsetXKey = QStringLiteral("offsetx");  // mm, e.g. "1.5"
inline const QString kOffsetYKey = QStringLiteral("offsety");
inline const QString kStockKey = QStringLiteral("stock");  // a built-in name or "custom"
inline const QString kCustomStockKey = QStringLiteral("stockcustom");

}  // namespace labelprint
