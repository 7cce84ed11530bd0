// The price and the shop name are what a label is for: a record with more
// text lines than the default sheet holds loses its extra lines (said once,
// naming the record), never the price; on the smallest custom stock the
// price is printed whole. Judged by pdftotext -bbox.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "LabelJobRun.h"
#include "PdfJudge.h"
#include "platform/MessageBoxes.h"

namespace {

class PriceOnTheLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf = dir.filePath("labels.pdf");
    previous = platform::SetBoxHandler([this](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::Ok;
    });
  }
  void TearDown() override { platform::SetBoxHandler(previous); }
  // The text of page one, top to bottom, words of a line joined by blanks.
  QString Text() {
    QString text;
    for (const auto &w : pdfjudge::Words(pdf)) text += w.text + " ";
    return text;
  }
  QTemporaryDir dir;
  QString pdf;
  QStringList boxes;
  platform::BoxHandler previous;
};

}  // namespace

TEST_F(PriceOnTheLabel, ExtraLinesOnTheDefaultSheetGoAndThePriceStays) {
  struct Case {
    int lines;
    bool warned;
  };
  for (const Case c : {Case{6, false}, Case{7, true}, Case{8, true}}) {
    boxes.clear();
    QString d = "6901028095884";
    for (int i = 1; i <= c.lines; ++i) d += QString(";行%1").arg(i);
    // Two such records: one warning, naming the first.
    PrintLabelJob(pdf, 300, {d + ";单价:28.00", d + ";单价:28.00", "-;其他;单价:1"}, false);
    const auto words = pdfjudge::Words(pdf);
    int prices = 0, shops = 0;
    for (const auto &w : words) {
      if (w.text.contains("28.00")) {
        ++prices;
        EXPECT_LE(w.yMax / 72, 1.6 + 0.1) << c.lines << " lines: the price below its cell";
      }
      if (w.text == "小店" && w.xMin / 72 < 4.0 && w.yMin / 72 < 1.7) ++shops;
      EXPECT_FALSE(w.text == "行7" || w.text == "行8")
          << c.lines << " lines: " << w.text.toStdString();
    }
    EXPECT_EQ(prices, 2) << c.lines << " lines: " << Text().toStdString();
    EXPECT_EQ(shops, 2) << c.lines << " lines: " << Text().toStdString();
    if (c.warned) {
      ASSERT_EQ(boxes.size(), 1) << c.lines << " lines";
      EXPECT_TRUE(boxes[0].contains("第 1 个标签（6901028095884）有 " + QString::number(c.lines) +
                                    " 行文字"))
          << boxes[0].toStdString();
    } else {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    }
  }
}

TEST_F(PriceOnTheLabel, TheSmallestCustomStockPrintsThePriceWhole) {
  labelprint::LabelJobOptions options;
  labelprint::LabelStock &s = options.stock;
  s.name = "custom";
  s.pageWidthMm = 10;
  s.pageHeightMm = 10;
  s.columns = s.rows = 1;
  s.cellWidthMm = s.cellHeightMm = 10;
  s.topMm = s.leftMm = 0;
  s.roll = true;
  for (const QString price : {"单价:28.00", "单价:1288.50元"}) {
    PrintLabelJob(pdf, 300, {"6901028095884;品名:衬衣;产地:本地;" + price}, false, options);
    // The price's pieces, in reading order, make the whole price (the
    // dotted edges aside).
    QString printed;
    for (const auto &w : pdfjudge::Words(pdf)) {
      EXPECT_LE(w.xMax / 72, 10 / 25.4 + 0.01) << w.text.toStdString();
      EXPECT_LE(w.yMax / 72, 10 / 25.4 + 0.01) << w.text.toStdString();
      if (w.text != "." && w.text.contains(QRegularExpression("^[单价:0-9.元]+$")))
        printed += w.text;
    }
    EXPECT_EQ(printed, price) << pdfjudge::Run("pdftotext", {"-bbox", pdf, "-"}).toStdString();
  }
}

// A printer that cannot print the page's edge (unprintable strips of
// 0.2 in, as office printers report them) prints every word of a label
// where a PDF without such strips has it: nothing near the edge is pushed
// inwards onto the next line (the top rule of a roll label or of the
// three-by-eight sheet would cover the first text line).
TEST_F(PriceOnTheLabel, PrinterMarginsMoveNothing) {
  const QMarginsF strips(0.2, 0.2, 0.2, 0.2);
  for (const char *stockName : {"roll-40x30", "a4-3x8", "a4-4x7"}) {
    SCOPED_TRACE(stockName);
    labelprint::LabelJobOptions options;
    const labelprint::LabelStock *stock = labelprint::FindStock(QString::fromLatin1(stockName));
    ASSERT_NE(stock, nullptr);
    options.stock = *stock;
    const QStringList labels = {"6901028095884;品名:衬衣;产地:本地;单价:28.00",
                                "6901028095877;品名:裤子;单价:35.50"};
    const QString free = dir.filePath("free.pdf"), edged = dir.filePath("edged.pdf");
    PrintLabelJob(free, 300, labels, true, options);
    PrintLabelJob(edged, 300, labels, true, options, strips);
    const auto a = pdfjudge::Words(free), b = pdfjudge::Words(edged);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_NEAR(a[i].xMin, b[i].xMin, 0.3) << a[i].text.toStdString();
      EXPECT_NEAR(a[i].yMin, b[i].yMin, 0.3) << a[i].text.toStdString();
    }
  }
}

// Where a label's text or barcode lies in a printer's unprintable strips the
// user is told once a job, naming the first such label and the side; the
// label is printed where it belongs all the same. Labels clear of the
// strips, or a device that prints the whole page, bring no warning.
TEST_F(PriceOnTheLabel, InkInThePrintersStripsIsSaidOnce) {
  struct Case {
    const char *stock;
    int startCell;
    QStringList labels;
    QMarginsF strips;
    QString said;  // empty: no warning
  };
  const QString longLine = "6901028095884;品名:" + QString(40, QChar(0x8863)) + ";单价:28.00";
  const QString shortLine = "6901028095884;品名:衬衣;单价:28.00";
  const QMarginsF strips(0.2, 0.2, 0.2, 0.2);
  const Case cases[] = {
      {"a4-4x7", 1, {shortLine, shortLine, shortLine, shortLine}, strips, QString()},
      {"a4-4x7", 3, {shortLine, longLine, longLine}, QMarginsF(0.2, 0.2, 0.35, 0.2), "第 2 个标签"},
      {"a4-4x7", 4, {longLine}, QMarginsF(), QString()},
      {"roll-40x30", 1, {shortLine, shortLine}, strips, "第 1 个标签"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.stock) + " from cell " + std::to_string(c.startCell));
    boxes.clear();
    labelprint::LabelJobOptions options;
    options.stock = *labelprint::FindStock(QString::fromLatin1(c.stock));
    options.startCell = c.startCell;
    PrintLabelJob(pdf, 300, c.labels, true, options, c.strips);
    QStringList warnings;
    for (const QString &b : boxes)
      if (b.contains("印不到")) warnings << b;
    if (c.said.isEmpty()) {
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    } else {
      ASSERT_EQ(warnings.size(), 1) << boxes.join("\n").toStdString();
      EXPECT_TRUE(warnings[0].contains(c.said)) << warnings[0].toStdString();
    }
    // Printed all the same: every label's price is on the page.
    int prices = 0;
    for (const auto &w : pdfjudge::Words(pdf)) prices += w.text.contains("28.00") ? 1 : 0;
    EXPECT_EQ(prices, c.labels.size());
  }
}
