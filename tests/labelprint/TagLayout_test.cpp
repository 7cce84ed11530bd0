// Layouts other than the classic one, judged on the printed PDF: pdftotext
// for the text and where it landed, rasters of the page for the ink, zbar and
// ZXing for the 2D codes.
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "LabelJobRun.h"
#include "PdfJudge.h"
#include "TagLayoutJob.h"
#include "labelprint/LabelJob.h"
#include "labelprint/TagLayoutPrint.h"

using labelprint::TagLayout;

namespace {

// A record with every field the ready-made layouts show.
const QString kFullRecord = QStringLiteral(
    "6901028095884;品名:衬衣;产地:杭州;规格:XL;等级:一等品;计价单位:件;原价:58;降价原因:换季;"
    "网址:https://t.cn/a1;单价:28");

QString Folded(const QString &text) {
  return text.normalized(QString::NormalizationForm_KC);
}

// The first page as a grey image at dpi.
QImage Raster(const QString &pdf, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("page"));
  pdfjudge::Run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
  return QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

bool Ink(const QImage &image, int x, int y) {
  return image.constScanLine(y)[x] < 128;
}

// Cells of the first page's first `count` labels, in points.
std::vector<QRectF> CellsPt(const labelprint::LabelJobOptions &options, int count) {
  std::vector<QRectF> cells;
  const labelprint::LabelStock &s = options.stock;
  for (int k = 0; k < count && k < s.CellsPerPage(); ++k) {
    const labelprint::CellBox b = labelprint::CellOf(options, k % s.columns, k / s.columns);
    cells.emplace_back(b.x * 72, b.y * 72, b.w * 72, b.h * 72);
  }
  return cells;
}

// Data of the codes of that format ZXing finds on the image.
QStringList ReadCodes(const QImage &grey, ZXing::BarcodeFormat format) {
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  hints.setTryHarder(true);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
  QStringList found;
  for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints))
    if (r.isValid()) found << QString::fromStdWString(r.text());
  return found;
}

// The mono raster's ink of a 2D code inside `area` (pixels): the module in
// pixels when every edge of the ink falls on a whole multiple of it from
// the code's corner, else 0.
int WholeDotModule(const QImage &image, const QRect &area, int modules) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Ink(image, x, y)) ink |= QRect(x, y, 1, 1);
  if (ink.isEmpty() || ink.width() % modules != 0 || ink.height() != ink.width()) return 0;
  const int n = ink.width() / modules;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left() + 1; x <= ink.right(); ++x)
      if (Ink(image, x, y) != Ink(image, x - 1, y) && (x - ink.left()) % n != 0) return 0;
  for (int x = ink.left(); x <= ink.right(); ++x)
    for (int y = ink.top() + 1; y <= ink.bottom(); ++y)
      if (Ink(image, x, y) != Ink(image, x, y - 1) && (y - ink.top()) % n != 0) return 0;
  return n;
}

// What zbarimg reads on each cell of the raster, one cell at a time.
QStringList ZbarOnCells(const QImage &page, const std::vector<QRectF> &cells, int dpi) {
  QTemporaryDir dir;
  QStringList found;
  for (const QRectF &cell : cells) {
    const QString png = dir.filePath(QStringLiteral("cell.png"));
    page.copy(QRect(QPoint(int(cell.left() * dpi / 72), int(cell.top() * dpi / 72)),
                    QPoint(int(cell.right() * dpi / 72), int(cell.bottom() * dpi / 72))))
        .save(png);
    found << pdfjudge::Run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed();
  }
  return found;
}

struct LayoutCase {
  const char *layout;
  QStringList expected;  // words every label shows, folded as pdftotext gives them
  bool barcode;          // each label has the record's EAN-13
};

const std::vector<LayoutCase> &LayoutCases() {
  static const std::vector<LayoutCase> cases{
      {"大字价签", {"衬衣", "28", "小店"}, true},
      {"明码标价",
       {"品名:衬衣", "产地:杭州", "规格:XL", "等级:一等品", "计价单位:件", "零售价:", "28",
        "价格监督电话:12315", "小店"},
       false},
      {"促销价签", {"衬衣", "原价", "58", "换季", "现价", "28", "小店"}, true},
      {"二维码价签", {"衬衣", "28", "小店"}, false},
  };
  return cases;
}

}  // namespace

// Every ready-made layout on every built-in stock: each expected text is a
// word of each label, no word's box and no inked pixel leaves its cell, and
// nothing is left out.
TEST(TagLayout, ReadyMadeLayoutsOnEveryStockStayInTheirCells) {
  QTemporaryDir dir;
  for (const LayoutCase &c : LayoutCases()) {
    const TagLayout *layout = labelprint::FindReadyMadeLayout(QString::fromUtf8(c.layout));
    ASSERT_NE(layout, nullptr) << c.layout;
    // Text is measured at the device's resolution: a thermal printer's and
    // a laser printer's.
    for (int dpi : {203, 300})
      for (const labelprint::LabelStock &stock : labelprint::BuiltInStocks()) {
        SCOPED_TRACE(QStringLiteral("%1 on %2 at %3 dpi")
                         .arg(layout->name, stock.name)
                         .arg(dpi)
                         .toStdString());
        labelprint::LabelJobOptions options;
        options.stock = stock;
        const int count = std::min(2, stock.CellsPerPage());
        const QString pdf = dir.filePath(stock.name + QStringLiteral(".pdf"));
        const TagJobResult result =
            PrintTagJob(pdf, dpi, QStringList(count, kFullRecord), *layout, options);
        EXPECT_TRUE(result.leftOut.isEmpty()) << result.leftOut.join(',').toStdString();
        const std::vector<QRectF> cells = CellsPt(options, count);
        const std::vector<pdfjudge::Word> words = pdfjudge::Words(pdf);
        for (size_t k = 0; k < cells.size(); ++k) {
          QStringList inCell;
          for (const pdfjudge::Word &w : words)
            if (w.page == 1 &&
                cells[k].contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2)))
              inCell << w.text;
          for (const QString &want : c.expected)
            EXPECT_TRUE(inCell.contains(Folded(want)))
                << "label " << k + 1 << " lacks " << want.toStdString() << " in "
                << inCell.join('|').toStdString();
        }
        for (const pdfjudge::Word &w : words) {
          const QRectF box(w.xMin, w.yMin, w.xMax - w.xMin, w.yMax - w.yMin);
          bool inside = false;
          for (const QRectF &cell : cells)
            inside |= cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
          EXPECT_TRUE(inside) << "word " << w.text.toStdString() << " at " << w.xMin << ","
                              << w.yMin << "-" << w.xMax << "," << w.yMax;
        }
        const QImage page = Raster(pdf, dpi);
        ASSERT_FALSE(page.isNull());
        if (c.barcode) {
          const QStringList read = ZbarOnCells(page, cells, dpi);
          EXPECT_EQ(read.count(QStringLiteral("EAN-13:6901028095884")), count)
              << read.join('|').toStdString();
        }
        int outside = 0;
        QPoint first;
        for (int y = 0; y < page.height(); ++y)
          for (int x = 0; x < page.width(); ++x) {
            if (!Ink(page, x, y)) continue;
            const QPointF pt((x + 0.5) * 72.0 / dpi, (y + 0.5) * 72.0 / dpi);
            bool inside = false;
            for (const QRectF &cell : cells)
              inside |= cell.adjusted(-0.3, -0.3, 0.3, 0.3).contains(pt);
            if (!inside && outside++ == 0) first = QPoint(x, y);
          }
        EXPECT_EQ(outside, 0) << "first inked pixel outside the cells at " << first.x() << ","
                              << first.y();
      }
  }
}

// On a 40 x 30 mm label the big price's digits are at least 40 % of the
// label's height.
TEST(TagLayout, BigPriceIsFortyPercentOfTheLabel) {
  QTemporaryDir dir;
  labelprint::LabelJobOptions options;
  options.stock = *labelprint::FindStock(QStringLiteral("roll-40x30"));
  const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
  PrintTagJob(pdf, 300, {kFullRecord}, *labelprint::FindReadyMadeLayout(QStringLiteral("大字价签")),
              options);
  const QImage page = Raster(pdf, 300);
  QRectF price;
  for (const pdfjudge::Word &w : pdfjudge::Words(pdf))
    if (w.text == QStringLiteral("28"))
      price = QRectF(w.xMin, w.yMin, w.xMax - w.xMin, w.yMax - w.yMin);
  ASSERT_FALSE(price.isEmpty());
  int top = page.height(), bottom = -1;
  for (int y = int(price.top() * 300 / 72); y < int(price.bottom() * 300 / 72) && y < page.height();
       ++y)
    for (int x = int(price.left() * 300 / 72); x < int(price.right() * 300 / 72); ++x)
      if (Ink(page, x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  const double glyphMm = (bottom - top + 1) * 25.4 / 300;
  EXPECT_GE(glyphMm, 0.4 * 30.0) << "price digits " << glyphMm << " mm high";
}

// 原价 is struck through: a row of ink runs across its word's box.
TEST(TagLayout, OldPriceIsStruckThrough) {
  QTemporaryDir dir;
  for (const char *stock : {"a4-4x7", "roll-40x30", "a4-5x13"}) {
    SCOPED_TRACE(stock);
    labelprint::LabelJobOptions options;
    options.stock = *labelprint::FindStock(QString::fromLatin1(stock));
    const QString pdf = dir.filePath(QStringLiteral("promo.pdf"));
    PrintTagJob(pdf, 300, {kFullRecord},
                *labelprint::FindReadyMadeLayout(QStringLiteral("促销价签")), options);
    const QImage page = Raster(pdf, 300);
    QRect word;
    for (const pdfjudge::Word &w : pdfjudge::Words(pdf))
      if (w.text == QStringLiteral("58"))
        word = QRect(QPoint(int(w.xMin * 300 / 72), int(w.yMin * 300 / 72)),
                     QPoint(int(w.xMax * 300 / 72), int(w.yMax * 300 / 72)));
    ASSERT_FALSE(word.isEmpty());
    bool struck = false;
    for (int y = word.top(); y <= word.bottom() && !struck; ++y) {
      int run = 0;
      for (int x = word.left(); x <= word.right(); ++x) run += Ink(page, x, y) ? 1 : 0;
      struck = run >= word.width() * 0.9;
    }
    EXPECT_TRUE(struck) << "no line across 58 at " << word.x() << "," << word.y();
  }
}

// QR Code and Data Matrix read back to their data from the page at 203 and
// 300 dpi, their modules on whole dots of the device.
TEST(TagLayout, TwoDimensionalCodesReadBackOnWholeDots) {
  struct Case {
    barcode::Code2DType type;
    const char *data;
    ZXing::BarcodeFormat format;
  };
  const Case cases[] = {
      {barcode::Code2DType::QRCode, "https://t.cn/a1", ZXing::BarcodeFormat::QRCode},
      {barcode::Code2DType::QRCode, "6901028095884", ZXing::BarcodeFormat::QRCode},
      {barcode::Code2DType::DataMatrix, "https://t.cn/a1", ZXing::BarcodeFormat::DataMatrix},
      {barcode::Code2DType::DataMatrix, "衬衣 XL 28", ZXing::BarcodeFormat::DataMatrix},
  };
  QTemporaryDir dir;
  for (const Case &c : cases)
    for (int dpi : {203, 300})
      for (const char *stock : {"roll-40x30", "a4-5x13"}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 dpi on %3")
                         .arg(QString::fromUtf8(c.data))
                         .arg(dpi)
                         .arg(QString::fromLatin1(stock))
                         .toStdString());
        TagLayout layout = *labelprint::FindReadyMadeLayout(QStringLiteral("二维码价签"));
        layout.elements.front().code = c.type;
        layout.elements.front().field.clear();
        layout.elements.front().text = QString::fromUtf8(c.data);
        labelprint::LabelJobOptions options;
        options.stock = *labelprint::FindStock(QString::fromLatin1(stock));
        const QString pdf = dir.filePath(QStringLiteral("code.pdf"));
        PrintTagJob(pdf, dpi, {kFullRecord}, layout, options);
        const QImage page = Raster(pdf, dpi);
        ASSERT_FALSE(page.isNull());
        // Read as a scanner reads one label: the first cell only.
        const labelprint::CellBox first = labelprint::CellOf(options, 0, 0);
        const QStringList read =
            ReadCodes(page.copy(QRect(int(first.x * dpi), int(first.y * dpi),
                                      int(first.w * dpi) + 1, int(first.h * dpi) + 1)),
                      c.format);
        EXPECT_TRUE(read.contains(QString::fromUtf8(c.data))) << read.join('|').toStdString();
        if (c.type == barcode::Code2DType::QRCode) {
          EXPECT_TRUE(pdfjudge::Barcodes(pdf, dpi).contains(QStringLiteral("QR-Code:") +
                                                            QString::fromUtf8(c.data)))
              << pdfjudge::Barcodes(pdf, dpi).join('|').toStdString();
        }
        // The code's box on the first cell, in pixels of the raster.
        const labelprint::CellBox cell = labelprint::CellOf(options, 0, 0);
        const QRectF box = layout.elements.front().box;
        const double sx = cell.w * 25.4 / layout.widthMm, sy = cell.h * 25.4 / layout.heightMm;
        const QRect area(QPoint(int((cell.x + box.left() * sx / 25.4) * dpi),
                                int((cell.y + box.top() * sy / 25.4) * dpi)),
                         QPoint(int((cell.x + box.right() * sx / 25.4) * dpi),
                                int((cell.y + box.bottom() * sy / 25.4) * dpi)));
        const barcode::Code2DMatrix matrix =
            barcode::EncodeCode2D(c.type, QString::fromUtf8(c.data));
        EXPECT_GT(WholeDotModule(page, area, matrix.columns), 0)
            << "modules not on whole dots in " << area.x() << "," << area.y() << " " << area.width()
            << "x" << area.height();
      }
}

// "经典" is the program's own label: with it the page is word for word and
// box for box the one printed without any layout, on the default stock and
// on a fitted one.
TEST(TagLayout, ClassicIsTheProgramsOwnLabel) {
  QTemporaryDir dir;
  // Six lines at most: the program's own label warns of more, in a box.
  const QStringList records{QStringLiteral("6901028095884;品名:衬衣;产地:杭州;规格:XL;单价:28"),
                            QStringLiteral("123456780;品名:衣服;单位:件;单价:28")};
  for (const char *stock : {"a4-4x7", "roll-50x30"}) {
    SCOPED_TRACE(stock);
    labelprint::LabelJobOptions options;
    options.stock = *labelprint::FindStock(QString::fromLatin1(stock));
    const QString with = dir.filePath("with.pdf"), without = dir.filePath("without.pdf");
    PrintTagJob(with, 300, records, *labelprint::FindReadyMadeLayout(QStringLiteral("经典")),
                options);
    PrintLabelJob(without, 300, records, false, options);
    auto boxes = [](const QString &pdf) {
      QStringList out;
      for (const pdfjudge::Word &w : pdfjudge::Words(pdf))
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(w.text)
                   .arg(w.xMin)
                   .arg(w.yMin)
                   .arg(w.xMax)
                   .arg(w.yMax);
      return out;
    };
    EXPECT_FALSE(boxes(without).isEmpty());
    EXPECT_EQ(boxes(with), boxes(without));
  }
}

// Text turned by 0, 90, 180 and 270 degrees, shrunk and cut to its box:
// every box has ink, none lands outside the boxes.
TEST(TagLayout, TurnedTextStaysInItsBox) {
  TagLayout layout;
  layout.name = QStringLiteral("转");
  layout.widthMm = 60;
  layout.heightMm = 40;
  const QRectF boxes[] = {{2, 2, 26, 6}, {32, 2, 6, 26}, {2, 12, 26, 6}, {44, 2, 6, 26}};
  const int turns[] = {0, 90, 180, 270};
  for (int i = 0; i < 4; ++i) {
    labelprint::TagElement e;
    e.kind = labelprint::TagElementKind::Fixed;
    e.text = QStringLiteral("旋转文字ABC%1，很长很长的一段说明").arg(i);
    e.box = boxes[i];
    e.rotation = turns[i];
    e.points = 12;
    e.minPoints = 5;
    e.maxLines = 1;
    layout.elements.push_back(e);
  }
  labelprint::LabelStock stock = *labelprint::FindStock(QStringLiteral("roll-60x40"));
  labelprint::LabelJobOptions options;
  options.stock = stock;
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("turned.pdf"));
  const TagJobResult result = PrintTagJob(pdf, 300, {kFullRecord}, layout, options);
  // Each is cut: said once, naming all four.
  EXPECT_EQ(result.warnings.size(), 1);
  EXPECT_EQ(result.leftOut.size(), 4) << result.leftOut.join(',').toStdString();
  const QImage page = Raster(pdf, 300);
  const double px = 300 / 25.4;
  int inBox[4] = {}, outside = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (!Ink(page, x, y)) continue;
      const QPointF mm((x + 0.5) / px, (y + 0.5) / px);
      bool inside = false;
      for (int i = 0; i < 4; ++i)
        if (boxes[i].adjusted(-0.1, -0.1, 0.1, 0.1).contains(mm)) {
          ++inBox[i];
          inside = true;
        }
      outside += inside ? 0 : 1;
    }
  EXPECT_EQ(outside, 0);
  for (int i = 0; i < 4; ++i) EXPECT_GT(inBox[i], 100) << "turned " << turns[i];
}

// On a label too small for some elements, they are left out lowest
// priority first and named once in a warning; the price stays.
TEST(TagLayout, WhatDoesNotFitIsLeftOutInOrderAndNamed) {
  labelprint::LabelStock tiny;
  tiny.name = QStringLiteral("custom");
  tiny.roll = true;
  tiny.pageWidthMm = tiny.cellWidthMm = 20;
  tiny.pageHeightMm = tiny.cellHeightMm = 12;
  tiny.columns = tiny.rows = 1;
  tiny.topMm = tiny.leftMm = 0;
  labelprint::LabelJobOptions options;
  options.stock = tiny;
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("tiny.pdf"));
  const TagJobResult result =
      PrintTagJob(pdf, 203, {kFullRecord, kFullRecord},
                  *labelprint::FindReadyMadeLayout(QStringLiteral("明码标价")), options);
  EXPECT_EQ(result.warnings.size(), 1) << result.warnings.join('|').toStdString();
  ASSERT_FALSE(result.leftOut.isEmpty()) << pdfjudge::Text(pdf).toStdString();
  // Lowest priority first (店名 20 … 品名 90); the price (100) stays.
  EXPECT_EQ(
      result.leftOut,
      (QStringList{QStringLiteral("店名（放不下）"), QStringLiteral("等级（放不下）"),
                   QStringLiteral("规格（放不下）"), QStringLiteral("产地（放不下）"),
                   QStringLiteral("计价单位（放不下）"), QStringLiteral("文字“零售价：”（放不下）"),
                   QStringLiteral("价格监督电话（放不下）"), QStringLiteral("品名（放不下）")}))
      << result.leftOut.join(',').toStdString();
  ASSERT_EQ(result.warnings.size(), 1);
  EXPECT_TRUE(result.warnings.first().contains(result.leftOut.join(QStringLiteral("、"))));
  EXPECT_FALSE(result.leftOut.join(',').contains(QStringLiteral("价格（放不下")));
  EXPECT_TRUE(pdfjudge::Text(pdf).contains(QStringLiteral("28")));
}
