// tarvel-label-batch with a label stock, a start cell and a printer offset,
// judged on its PDF: pdfinfo for the pages, pdftotext -bbox for where every
// word lands, pdftoppm + zbarimg for the barcodes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "LabelBatchToolFixture.h"
#include "PdfJudge.h"

namespace {

constexpr double kPt = 72.0 / 25.4;  // points per millimetre

using Result = BatchResult;

// EAN-13 codes with their check digit, and descriptors numbering the labels
// ("名称N" is each label's first line).
QString Ean(int n) {
  QString code = QStringLiteral("690102809%1").arg(n, 3, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
  return code + QString::number((10 - sum % 10) % 10);
}
QByteArray Labels(int count) {
  QByteArray out;
  for (int i = 1; i <= count; ++i)
    out +=
        QStringLiteral("%1;名称%2;规格 500g 袋装;产地 上海;¥%2.50\n").arg(Ean(i)).arg(i).toUtf8();
  return out;
}

class LabelStockTool : public LabelBatchToolFixture {
 protected:
  // Prints count labels with the extra arguments; the PDF's path.
  QString Print(const QString &name, int count, const QStringList &extra) {
    const QString pdf = dir.filePath(name);
    const Result r = Run(QStringList{"--pdf", pdf, "--shop", "小店"} + extra, Labels(count));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return pdf;
  }
};

// The page size in millimetres, from pdfinfo.
QSizeF PageSizeMm(const QString &pdf) {
  const QString info = pdfjudge::Run("pdfinfo", {pdf});
  const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble() / kPt, m.captured(2).toDouble() / kPt)
                      : QSizeF();
}

}  // namespace

TEST_F(LabelStockTool, StartCellLeavesTheFirstCellsBlankOnTheFirstPageOnly) {
  const QString pdf = Print("start.pdf", 30, {"--start", "6"});
  ASSERT_EQ(pdfjudge::Pages(pdf), 2);
  // Where each label's first line landed: page, column and row of its cell
  // (cells of 2.0 x 1.6 in from 0.25 in, 0.1 in).
  std::map<int, std::tuple<int, int, int>> cellOf;
  for (const auto &w : pdfjudge::Words(pdf)) {
    if (!w.text.startsWith("名称")) continue;
    const int label = w.text.mid(2).toInt();
    const int column = static_cast<int>(std::floor((w.xMin / 72.0 - 0.25) / 2.0));
    const int row = static_cast<int>(std::floor((w.yMin / 72.0 - 0.1) / 1.6));
    cellOf[label] = {w.page, column, row};
  }
  ASSERT_EQ(cellOf.size(), 30u);
  EXPECT_EQ(cellOf[1], std::make_tuple(1, 1, 1));  // cell 6: row 2, column 2
  for (int label = 1; label <= 30; ++label) {
    const int cell = label <= 23 ? label + 4 : label - 24;  // from 0
    EXPECT_EQ(cellOf[label], std::make_tuple(label <= 23 ? 1 : 2, cell % 4, cell / 4))
        << "label " << label;
  }
  // The same with a stock of 65 cells: --start counts its cells.
  const QString small = Print("start513.pdf", 3, {"--stock", "a4-5x13", "--start", "65"});
  EXPECT_EQ(pdfjudge::Pages(small), 2);
}

TEST_F(LabelStockTool, OffsetMovesEveryWordByItsMillimetres) {
  for (const char *stock : {"a4-4x7", "a4-4x10"}) {
    SCOPED_TRACE(stock);
    const QString plain = Print(QStringLiteral("plain-%1.pdf").arg(stock), 9, {"--stock", stock});
    const QString moved =
        Print(QStringLiteral("moved-%1.pdf").arg(stock), 9, {"--stock", stock, "--offset", "2,-1"});
    const auto a = pdfjudge::Words(plain), b = pdfjudge::Words(moved);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 50u);
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].text, b[i].text);
      // The digits under the bars move with the barcode, whose corner goes
      // on a pixel of the layout (1/96 in) and then on the PDF's grid of
      // bars (1/200 in).
      const bool digits = a[i].text.contains(QRegularExpression(QStringLiteral("^[0-9]+$")));
      const double slack = digits ? 0.1 + 25.4 / 96 + 25.4 / 200 : 0.1;
      EXPECT_NEAR((b[i].xMin - a[i].xMin) / kPt, 2.0, slack) << a[i].text.toStdString();
      EXPECT_NEAR((b[i].yMin - a[i].yMin) / kPt, -1.0, slack) << a[i].text.toStdString();
    }
    // The barcodes moved with the text and still scan.
    EXPECT_EQ(pdfjudge::Barcodes(moved, 300).size(), 9);
  }
}

TEST_F(LabelStockTool, RollLabelsArePagesOfTheirSizeWhoseBarcodesScanAt203Dpi) {
  const QString pdf = Print("roll.pdf", 10, {"--stock", "roll-40x30"});
  ASSERT_EQ(pdfjudge::Pages(pdf), 10);
  const QSizeF page = PageSizeMm(pdf);
  EXPECT_NEAR(page.width(), 40.0, 0.2);
  EXPECT_NEAR(page.height(), 30.0, 0.2);
  // Black and white at the printer's own resolution, as it would print.
  QTemporaryDir raster;
  pdfjudge::Run("pdftoppm", {"-mono", "-r", "203", pdf, raster.filePath("p")});
  QStringList found;
  for (const QString &f : QDir(raster.path()).entryList({"*.pbm"}, QDir::Files, QDir::Name))
    found += pdfjudge::Run("zbarimg", {"-q", raster.filePath(f)}).split('\n', Qt::SkipEmptyParts);
  QStringList expected;
  for (int i = 1; i <= 10; ++i) expected << "EAN-13:" + Ean(i);
  EXPECT_EQ(found, expected);
  // Every label has its name, price and shop.
  const QString text = pdfjudge::Text(pdf);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(text.contains(QStringLiteral("名称%1").arg(i))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("¥%1.50").arg(i))) << i;
  }
  EXPECT_EQ(text.count("小店"), 10);
}

TEST_F(LabelStockTool, EveryWordStaysInsideItsCellOnEachSheet) {
  struct Case {
    const char *stock;
    int columns, rows;
    double w, h, top, left, gapX;
  };
  const Case cases[] = {
      {"a4-5x13", 5, 13, 38.1, 21.2, 10.7, 4.7, 2.5},
      {"a4-4x10", 4, 10, 48.5, 25.4, 21.5, 8.0, 0},
      {"a4-3x8", 3, 8, 70.0, 37.0, 0.5, 0.0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stock);
    const int count = c.columns * c.rows;
    const QString pdf = Print(QStringLiteral("%1.pdf").arg(c.stock), count, {"--stock", c.stock});
    EXPECT_EQ(pdfjudge::Pages(pdf), 1);
    const auto words = pdfjudge::Words(pdf);
    int names = 0, prices = 0;
    for (const auto &w : words) {
      const double x = w.xMin / kPt, y = w.yMin / kPt;
      const int column = static_cast<int>(std::floor((x - c.left) / (c.w + c.gapX)));
      const int row = static_cast<int>(std::floor((y - c.top) / c.h));
      ASSERT_TRUE(column >= 0 && column < c.columns && row >= 0 && row < c.rows)
          << w.text.toStdString() << " at " << x << "," << y;
      const double cellX = c.left + column * (c.w + c.gapX), cellY = c.top + row * c.h;
      EXPECT_GE(x, cellX - 0.01) << w.text.toStdString();
      EXPECT_LE(w.xMax / kPt, cellX + c.w + 0.01) << w.text.toStdString() << " row " << row;
      EXPECT_GE(y, cellY - 0.01) << w.text.toStdString();
      EXPECT_LE(w.yMax / kPt, cellY + c.h + 0.01) << w.text.toStdString() << " row " << row;
      // A label's name is in the cell of its number.
      if (w.text.startsWith("名称")) {
        ++names;
        EXPECT_EQ(w.text.mid(2).toInt() - 1, row * c.columns + column) << w.text.toStdString();
      }
      if (w.text.startsWith("¥")) ++prices;
    }
    EXPECT_EQ(names, count);
    EXPECT_EQ(prices, count);
    EXPECT_EQ(pdfjudge::Barcodes(pdf, 600).size(), count);
  }
}

TEST_F(LabelStockTool, StockListAndBadValuesExitAsDocumented) {
  const Result list = Run({"--stock", "list"});
  EXPECT_EQ(list.status, 0);
  for (const char *name :
       {"a4-4x7", "a4-3x8", "a4-4x10", "a4-5x13", "roll-40x30", "roll-50x30", "roll-60x40"})
    EXPECT_TRUE(list.out.contains(QString(name) + "\t")) << name;
  EXPECT_TRUE(list.out.contains("40×30 mm"));
  const QString pdf = dir.filePath("x.pdf");
  const QStringList cases[] = {
      {"--pdf", pdf, "--stock", "a4-9x9"},
      {"--pdf", pdf, "--stock"},
      {"--pdf", pdf, "--start", "0"},
      {"--pdf", pdf, "--start", "29"},
      {"--pdf", pdf, "--start", "x"},
      {"--pdf", pdf, "--stock", "roll-40x30", "--start", "2"},
      {"--pdf", pdf, "--start", "66", "--stock", "a4-5x13"},
      {"--pdf", pdf, "--offset", "10.1,0"},
      {"--pdf", pdf, "--offset", "0,-10.5"},
      {"--pdf", pdf, "--offset", "1"},
      {"--pdf", pdf, "--offset", "1,2,3"},
      {"--pdf", pdf, "--offset", "a,b"},
      {"--pdf", pdf, "--offset", "nan,0"},
  };
  for (const QStringList &args : cases) {
    const Result r = Run(args, "-;x;-\n");
    EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // The edges of the ranges are good values.
  EXPECT_EQ(Run({"--pdf", pdf, "--start", "28", "--offset", "-10,10"}, "-;x;-\n").status, 0);
  EXPECT_EQ(Run({"--pdf", pdf, "--stock", "a4-5x13", "--start", "65"}, "-;x;-\n").status, 0);
}

TEST_F(LabelStockTool, FinalLineCountsTheStocksOwnPages) {
  // The count once took 28 labels a page on every stock and said "1 pages".
  struct {
    QStringList options;
    int labels;
    const char *line;
  } cases[] = {
      {{}, 1, "100% - 1 label on 1 page written to "},
      {{}, 29, "100% - 29 labels on 2 pages written to "},
      {{"--start", "28"}, 2, "100% - 2 labels on 2 pages written to "},
      {{"--stock", "a4-3x8"}, 30, "100% - 30 labels on 2 pages written to "},
      {{"--stock", "a4-5x13"}, 30, "100% - 30 labels on 1 page written to "},
      {{"--stock", "roll-40x30"}, 3, "100% - 3 labels on 3 pages written to "},
  };
  for (const auto &c : cases) {
    const QString pdf = dir.filePath("count.pdf");
    QFile::remove(pdf);
    const Result r = Run(QStringList{"--pdf", pdf, "--dpi", "100"} + c.options, Labels(c.labels));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString last = r.err.trimmed().section('\n', -1);
    EXPECT_EQ(last, QString::fromUtf8(c.line) + pdf) << c.options.join(' ').toStdString();
    const int pages = QString::fromUtf8(c.line).section(" on ", 1).section(' ', 0, 0).toInt();
    EXPECT_EQ(pdfjudge::Pages(pdf), pages)
        << "pdfinfo disagrees: " << c.options.join(' ').toStdString();
  }
}
