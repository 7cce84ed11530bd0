// Barcodes on whole printer dots, and the calibration page. A PDF made at a
// printer's resolution and told to place bars on its dots stands for the
// printer: rendered black and white at that resolution, every pixel of the
// raster is one printer dot.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <numeric>

#include "LabelJobRun.h"
#include "PdfJudge.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "labelprint/LabelStock.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

namespace {

class LabelDots : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallFontSubstitutions();
    previous = platform::SetBoxHandler(
        [](const platform::BoxRequest &) { return platform::BoxAnswer::No; });
  }
  void TearDown() override { platform::SetBoxHandler(previous); }
  // One label of the stock printed on a PDF of dpi dots per inch, bars on
  // its dots when onDots; the PDF's path.
  QString Print(const QString &stock, int dpi, bool onDots, bool formatOne) {
    const QString pdf = dir.filePath(
        QStringLiteral("%1-%2-%3-%4.pdf").arg(stock).arg(dpi).arg(onDots).arg(formatOne));
    labelprint::LabelJobOptions options;
    options.stock = *labelprint::FindStock(stock);
    options.dotsPerInch = onDots ? dpi : 0;
    PrintLabelJob(pdf, dpi, QStringList{"6901028095884;品名:衬衫;规格:L;单价:28"}, formatOne,
                  options);
    return pdf;
  }
  QTemporaryDir dir;
  platform::BoxHandler previous;
};

// The top-left 2.4 x 1.8 in of page one (the first cell) black and white,
// one pixel a dot.
QImage Mono(const QString &pdf, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.filePath("page");
  pdfjudge::Run("pdftoppm", {"-mono", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-x", "0",
                             "-y", "0", "-W", QString::number(dpi * 12 / 5), "-H",
                             QString::number(dpi * 9 / 5), "-singlefile", pdf, base});
  return QImage(base + ".pbm").convertToFormat(QImage::Format_Grayscale8);
}

// The widths of the bars and spaces of the first barcode from the top: a
// row a few dots below the top of the bars (the first with 59 or more
// changes), split at white wider than six of its narrowest black runs (the
// quiet zones, away from dotted edges and digits); the part with most runs.
std::vector<int> BarRuns(const QImage &page) {
  for (int y = 0; y < page.height(); ++y) {
    const uchar *row = page.constScanLine(y);
    int changes = 0;
    for (int x = 1; x < page.width(); ++x) changes += (row[x] < 128) != (row[x - 1] < 128);
    if (changes < 59) continue;
    row = page.constScanLine(std::min(page.height() - 1, y + 4));
    // Runs as (black?, length).
    std::vector<std::pair<bool, int>> runs;
    for (int x = 0; x < page.width(); ++x) {
      const bool black = row[x] < 128;
      if (runs.empty() || runs.back().first != black)
        runs.push_back({black, 1});
      else
        ++runs.back().second;
    }
    int narrowest = page.width();
    for (const auto &r : runs)
      if (r.first) narrowest = std::min(narrowest, r.second);
    std::vector<int> best, part;
    for (const auto &r : runs) {
      if (!r.first && r.second > 6 * narrowest) {
        if (part.size() > best.size()) best = part;
        part.clear();
      } else if (r.first || !part.empty()) {
        part.push_back(r.second);
      }
    }
    if (part.size() > best.size()) best = part;
    if (!best.empty() && best.size() % 2 == 0) best.pop_back();  // ends on a bar
    return best;
  }
  return {};
}

// The calibration page of the options' stock, printed straight onto the
// device; false when the job did not start.
bool PrintCalibrationPage(platform::PrinterDevice &device, const labelprint::LabelJobOptions &o) {
  TMWPrintObject p;
  p.SetDevice(&device);
  labelprint::ConfigureLabelPrintObject(p);
  p.SetShowProgress(false);
  p.SetPreview(false);
  p.SetShowPrintDialog(false);
  labelprint::SetStockPage(p, o.stock);
  p.SetOrientation(poPortrait);
  if (!p.Start()) return false;
  labelprint::DrawCalibrationPage(p, o);
  p.Quit();
  return true;
}

}  // namespace

TEST_F(LabelDots, EveryBarAndSpaceIsAWholeNumberOfPrinterDots) {
  struct Case {
    const char *stock;
    int dpi;
    int module;  // dots; 0: the largest that fits, at least the nearest to 1/96 in
  };
  const Case cases[] = {
      {"a4-4x7", 150, 2},     {"a4-4x7", 203, 2},     {"a4-4x7", 300, 3},     {"a4-4x7", 600, 6},
      {"roll-40x30", 203, 0}, {"roll-40x30", 300, 0}, {"roll-40x30", 600, 0}, {"a4-5x13", 600, 0},
  };
  for (const Case &c : cases)
    for (bool formatOne : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.stock << " at " << c.dpi << " format " << (formatOne ? "one" : "two"));
      const QImage page = Mono(Print(c.stock, c.dpi, true, formatOne), c.dpi);
      const std::vector<int> runs = BarRuns(page);
      // EAN-13: 30 bars and 29 spaces between the outer guards.
      ASSERT_EQ(runs.size(), 59u);
      const int module = *std::min_element(runs.begin(), runs.end());
      if (c.module > 0) {
        EXPECT_EQ(module, c.module);
      } else {
        EXPECT_GE(module, std::max(1, static_cast<int>(std::lround(c.dpi / 96.0))));
        // The largest that fits: one dot more would not leave the symbol and
        // its quiet zones (113 modules) inside the cell less a millimetre's
        // margin each side.
        const labelprint::LabelStock &s = *labelprint::FindStock(c.stock);
        const int most = static_cast<int>(2.0 * c.dpi / 96.0);
        EXPECT_LE(module * 113, s.cellWidthMm / 25.4 * c.dpi);
        EXPECT_TRUE(module == most || (module + 1) * 113 > (s.cellWidthMm - 1.6) / 25.4 * c.dpi)
            << module;
      }
      for (int run : runs) {
        EXPECT_EQ(run % module, 0) << run << " dots, module " << module;
        EXPECT_LE(run / module, 4) << run;
      }
      // And a scanner reads it from the black-and-white raster.
      QTemporaryDir d;
      page.save(d.filePath("p.png"));
      EXPECT_EQ(pdfjudge::Run("zbarimg", {"-q", d.filePath("p.png")}).trimmed(),
                "EAN-13:6901028095884");
    }
}

TEST_F(LabelDots, APdfFileKeepsTheExactModuleOfTheProgram) {
  // Without the dot grid the default stock's module stays 1/96 in: at
  // 203 dpi that is 2.11 dots, so the bars are not all whole multiples of one
  // width; the bars on dots are. (The check above has teeth.)
  const std::vector<int> exact = BarRuns(Mono(Print("a4-4x7", 203, false, true), 203));
  ASSERT_EQ(exact.size(), 59u);
  const int g =
      std::accumulate(exact.begin(), exact.end(), 0, [](int a, int b) { return std::gcd(a, b); });
  EXPECT_EQ(g, 1);
  // The symbol's width is 95 modules of 1/96 in, within a dot.
  EXPECT_NEAR(std::accumulate(exact.begin(), exact.end(), 0), 95 * 203 / 96.0, 1.5);
  // On dots the width is 95 x 2 dots exactly.
  const std::vector<int> dots = BarRuns(Mono(Print("a4-4x7", 203, true, true), 203));
  EXPECT_EQ(std::accumulate(dots.begin(), dots.end(), 0), 190);
  // Auto: a PDF file is not a printer, so no grid, unless it is made for a
  // printer of fewer than two dots to the module.
  labelprint::LabelJobOptions automatic;
  const platform::PdfFileDevice pdf203(dir.filePath("a.pdf"), 203),
      pdf192(dir.filePath("a.pdf"), 192), pdf150(dir.filePath("a.pdf"), 150);
  EXPECT_EQ(labelprint::BarcodeDotGrid(automatic, pdf203), 0);
  EXPECT_EQ(labelprint::BarcodeDotGrid(automatic, pdf192), 0);
  EXPECT_EQ(labelprint::BarcodeDotGrid(automatic, pdf150), 150);
  automatic.dotsPerInch = 300;
  EXPECT_EQ(labelprint::BarcodeDotGrid(automatic, pdf150), 300);
}

TEST_F(LabelDots, CalibrationPageHasCellOutlinesCrossesAndRulers) {
  for (const char *stock : {"a4-4x7", "a4-5x13", "roll-40x30"}) {
    SCOPED_TRACE(stock);
    const QString pdf = dir.filePath(QStringLiteral("cal-%1.pdf").arg(stock));
    platform::PdfFileDevice device(pdf, 600);
    labelprint::LabelJobOptions o;
    o.stock = *labelprint::FindStock(stock);
    o.offsetXMm = 1.5;
    o.offsetYMm = 0.8;
    ASSERT_TRUE(PrintCalibrationPage(device, o));
    ASSERT_EQ(pdfjudge::Pages(pdf), 1);
    // Ruler numbers each 10 mm along the top edge, shifted by the offset.
    int numbers = 0;
    for (const auto &w : pdfjudge::Words(pdf)) {
      if (w.yMax > 8 * 72 / 25.4) continue;  // the top ruler's numbers
      bool ok = false;
      const int mm = w.text.toInt(&ok);
      if (!ok || mm % 10) continue;
      ++numbers;
      EXPECT_NEAR(w.xMin * 25.4 / 72, mm + 1.5 + 0.3, 0.3) << mm;
    }
    EXPECT_GE(numbers, static_cast<int>(o.stock.pageWidthMm / 10) - 1);
    EXPECT_TRUE(pdfjudge::Text(pdf).contains(QStringLiteral("校准页")));
    // Dark along each cell's top edge and at the corner, light inside.
    QTemporaryDir d;
    pdfjudge::Run("pdftoppm", {"-gray", "-r", "150", "-singlefile", pdf, d.filePath("g")});
    const QImage g = QImage(d.filePath("g.pgm")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(g.isNull());
    const double px = 150 / 25.4;
    for (int r = 0; r < o.stock.rows; r += std::max(1, o.stock.rows - 1))
      for (int c = 0; c < o.stock.columns; c += std::max(1, o.stock.columns - 1)) {
        const labelprint::CellBox b = labelprint::CellOf(o, c, r);
        const int x0 = static_cast<int>(b.x * 150), y0 = static_cast<int>(b.y * 150);
        auto dark = [&](int x, int y) {
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (g.valid(x + dx, y + dy) && g.pixelColor(x + dx, y + dy).value() < 128)
                return true;
          return false;
        };
        EXPECT_TRUE(dark(x0 + static_cast<int>(b.w * 75), y0)) << "top edge " << c << "," << r;
        EXPECT_TRUE(dark(x0, y0 + static_cast<int>(b.h * 75))) << "left edge " << c << "," << r;
        if (x0 > 3 * px) {
          EXPECT_TRUE(dark(x0 - static_cast<int>(2 * px), y0)) << "cross";
        }
        EXPECT_FALSE(dark(x0 + static_cast<int>(b.w * 110), y0 + static_cast<int>(b.h * 110)))
            << "inside " << c << "," << r;
      }
  }
}

// The calibration page's caption names the stock as the settings list it
// (never its internal name) and stays on the page, a 40 mm roll included.
TEST(CalibrationCaption, NamesTheStockAndStaysOnThePage) {
  platform::InstallFontSubstitutions();
  QTemporaryDir dir;
  for (const char *name : {"a4-4x7", "roll-50x30", "roll-40x30"}) {
    SCOPED_TRACE(name);
    const labelprint::LabelStock stock = *labelprint::FindStock(QString::fromLatin1(name));
    const QString pdf = dir.filePath(QStringLiteral("cal-%1.pdf").arg(QLatin1String(name)));
    platform::PdfFileDevice device(pdf, 600);
    labelprint::LabelJobOptions o;
    o.stock = stock;
    o.offsetXMm = 1.5;
    ASSERT_TRUE(PrintCalibrationPage(device, o));
    const QString text = pdfjudge::Text(pdf);
    EXPECT_FALSE(text.contains(QString::fromLatin1(name))) << text.toStdString();
    // The display name's size part ("50×30") and both lines, whole.
    const QString size = stock.caption.section(QLatin1Char(' '), 1, 1);
    for (const QString &part :
         {QStringLiteral("校准页"), size, QStringLiteral("偏移"), QStringLiteral("1.5,")})
      EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    const double pageWidth = stock.pageWidthMm * 72 / 25.4;
    for (const auto &w : pdfjudge::Words(pdf))
      EXPECT_LE(w.xMax, pageWidth + 0.5) << w.text.toStdString() << " runs off the page";
  }
}

// A printer that cannot print the page's edges gets a dashed frame on its
// calibration page just inside what it prints: Ghostscript's raster shows
// ink along the frame's four sides, 0.3 mm inside the unprintable strips
// (within half a millimetre), and the caption says what it is. A device
// that prints the whole page gets neither.
TEST_F(LabelDots, CalibrationPageFramesWhatThePrinterPrints) {
  const QMarginsF strips(0.4, 0.3, 0.3, 0.45);  // inches: left, top, right, bottom
  struct Case {
    QMarginsF strips;
    bool framed;
  };
  for (const Case c : {Case{strips, true}, Case{QMarginsF(), false}}) {
    SCOPED_TRACE(c.framed ? "with strips" : "without");
    const QString pdf = dir.filePath(QStringLiteral("frame.pdf"));
    platform::PdfFileDevice device(pdf, 300, c.strips);
    labelprint::LabelJobOptions o;
    o.stock = *labelprint::FindStock(QStringLiteral("a4-4x7"));
    ASSERT_TRUE(PrintCalibrationPage(device, o));
    QTemporaryDir d;
    pdfjudge::Run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pbmraw", "-r150",
                         "-sOutputFile=" + d.filePath("g.pbm"), pdf});
    const QImage g = QImage(d.filePath("g.pbm")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(g.isNull());
    auto inkAlongRow = [&](double yInches) {
      // Dark share of a row of the page's middle third.
      const int y = static_cast<int>(yInches * 150);
      int dark = 0, all = 0;
      for (int x = g.width() / 3; x < 2 * g.width() / 3; ++x, ++all)
        for (int dy = -3; dy <= 3; ++dy)
          if (g.valid(x, y + dy) && qGray(g.pixel(x, y + dy)) < 128) {
            ++dark;
            break;
          }
      return double(dark) / all;
    };
    auto inkAlongColumn = [&](double xInches) {
      const int x = static_cast<int>(xInches * 150);
      int dark = 0, all = 0;
      for (int y = g.height() / 3; y < 2 * g.height() / 3; ++y, ++all)
        for (int dx = -3; dx <= 3; ++dx)
          if (g.valid(x + dx, y) && qGray(g.pixel(x + dx, y)) < 128) {
            ++dark;
            break;
          }
      return double(dark) / all;
    };
    EXPECT_EQ(pdfjudge::Text(pdf).contains(QStringLiteral("虚线框内是打印机能印到的地方")),
              c.framed);
    const double in = 0.3 / 25.4, w = 210 / 25.4, h = 297 / 25.4;
    const double top = inkAlongRow(strips.top() + in),
                 bottom = inkAlongRow(h - strips.bottom() - in),
                 left = inkAlongColumn(strips.left() + in),
                 right = inkAlongColumn(w - strips.right() - in);
    if (c.framed) {
      // Dashes of 2 mm with gaps of 1: two thirds of the side is ink.
      EXPECT_GT(top, 0.5);
      EXPECT_GT(bottom, 0.5);
      EXPECT_GT(left, 0.5);
      EXPECT_GT(right, 0.5);
    } else {
      EXPECT_LT(top, 0.5);
      EXPECT_LT(bottom, 0.5);
      EXPECT_LT(left, 0.5);
      EXPECT_LT(right, 0.5);
    }
  }
}
