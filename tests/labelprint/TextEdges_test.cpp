// Text is cut to the width the device draws it, not to a width measured on
// the screen: a line of wide Latin letters, bold digits and Chinese set as
// long as a record allows ends before the label's right dotted edge, and no
// ink of the label lies outside its cell, on every built-in stock at the
// resolutions of common printers. Judged on Ghostscript's raster of the PDF
// (it fills every dot a glyph touches, as a printer's raster filter does),
// with the dotted edge and the rules found by pdftotext -bbox.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "LabelJobRun.h"
#include "PdfJudge.h"
#include "platform/MessageBoxes.h"

namespace {

constexpr int kRasterDpi = 300;

QImage GsPage(const QString &pdf, QTemporaryDir &dir) {
  const QString file = dir.filePath(QStringLiteral("page.pbm"));
  pdfjudge::Run(
      QStringLiteral("gs"),
      {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
       QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pbmraw"),
       QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
       QStringLiteral("-r%1").arg(kRasterDpi), QStringLiteral("-sOutputFile=") + file, pdf});
  QImage image(file);
  return image.convertToFormat(QImage::Format_Grayscale8);
}

int Px(double points) {
  return static_cast<int>(std::floor(points / 72.0 * kRasterDpi));
}

bool Ink(const QImage &page, int x, int y) {
  return qGray(page.pixel(x, y)) < 128;
}

}  // namespace

TEST(TextEdges, NoTextInkPassesTheDottedEdgeOrLeavesTheCell) {
  platform::BoxHandler previous =
      platform::SetBoxHandler([](const platform::BoxRequest &) { return platform::BoxAnswer::Ok; });
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("edge.pdf"));
  // Each line longer than any cell: wide capitals, Chinese, capitals of
  // another shape, a caption with Chinese, and the bold price.
  const QString label = QStringLiteral(
      "6901028095884;WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW;"
      "衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣;"
      "MMMMMMMMMMMMMMMMMMMMMMMMMMM;品名:衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣衬衣;"
      "单价:衬衣衬衣衬衣8888888888888888.88");
  for (const labelprint::LabelStock &stock : labelprint::BuiltInStocks()) {
    for (const int dpi : {150, 203, 300, 600}) {
      SCOPED_TRACE(stock.name.toStdString() + " at " + std::to_string(dpi) + " dpi");
      labelprint::LabelJobOptions options;
      options.stock = stock;
      // The last cell of the first row: the page edge is beside it.
      options.startCell = stock.columns;
      PrintLabelJob(pdf, dpi, {label}, false, options);
      const auto words = pdfjudge::Words(pdf);
      const QImage page = GsPage(pdf, dir);
      ASSERT_FALSE(page.isNull());

      // The cell, in raster dots.
      const double mm = 72.0 / 25.4;
      const double cellLeft =
          (stock.leftMm + (stock.columns - 1) * (stock.cellWidthMm + stock.gapXMm)) * mm;
      const double cellRight = cellLeft + stock.cellWidthMm * mm;
      const double cellTop = stock.topMm * mm, cellBottom = cellTop + stock.cellHeightMm * mm;
      // The rules above and below a label are cutting guides: the one below
      // the first row of the default sheet is the next row's top one.
      std::vector<std::pair<int, int>> rules;  // rows
      for (const auto &w : words)
        if (!w.text.isEmpty() && w.text.count(QLatin1Char('-')) == w.text.size())
          rules.push_back({Px(w.yMin) - 1, Px(w.yMax) + 1});
      auto ruleRow = [&rules](int y) {
        for (const auto &[from, to] : rules)
          if (y >= from && y <= to) return true;
        return false;
      };
      QRect outside;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const bool inside = x >= Px(cellLeft) - 1 && x <= Px(cellRight) + 1 &&
                              y >= Px(cellTop) - 1 && y <= Px(cellBottom) + 1;
          if (!inside && !ruleRow(y) && Ink(page, x, y)) outside |= QRect(x, y, 1, 1);
        }
      EXPECT_TRUE(outside.isEmpty())
          << "ink outside the cell (" << Px(cellLeft) << ", " << Px(cellTop) << ") - ("
          << Px(cellRight) << ", " << Px(cellBottom) << "): (" << outside.left() << ", "
          << outside.top() << ") - (" << outside.right() << ", " << outside.bottom() << ")";

      // The right dotted edge: the dots furthest right. Right of them there
      // is no ink but the rules'.
      double dotsLeft = 0, dotsRight = 0, dotsTop = 1e9, dotsBottom = 0;
      for (const auto &w : words)
        if (w.text == QStringLiteral(".")) dotsLeft = std::max(dotsLeft, w.xMin);
      for (const auto &w : words) {
        if (w.text == QStringLiteral(".") && std::abs(w.xMin - dotsLeft) < 1.0) {
          dotsRight = std::max(dotsRight, w.xMax);
          dotsTop = std::min(dotsTop, w.yMin);
          dotsBottom = std::max(dotsBottom, w.yMax);
        }
      }
      ASSERT_GT(dotsLeft, 0.0) << "no dotted edge";
      int past = 0;
      for (int y = Px(dotsTop); y <= Px(dotsBottom) && y < page.height(); ++y) {
        if (ruleRow(y)) continue;
        for (int x = Px(dotsRight) + 1; x < page.width(); ++x)
          if (Ink(page, x, y)) past = std::max(past, x - Px(dotsRight));
      }
      EXPECT_EQ(past, 0) << "text ink " << past << " dots right of the dotted edge";
      // And by the words' own boxes: every text ends before the dots begin.
      for (const auto &w : words) {
        if (w.text != QStringLiteral(".") && !w.text.startsWith(QStringLiteral("..")) &&
            w.text.count(QLatin1Char('-')) != w.text.size() && w.yMin < dotsBottom) {
          EXPECT_LE(w.xMax, dotsLeft + 0.01) << w.text.toStdString();
        }
      }
    }
  }
  platform::SetBoxHandler(previous);
}
