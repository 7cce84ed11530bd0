// Barcodes as a printer takes them: a full page of labels written to PDF,
// rasterised by pdftoppm the way a printer driver does (one bit, and grey)
// at the resolutions of label and office printers, read by zbarimg. Bars go
// to the page as filled rectangles, so no image is embedded and every module
// keeps its 1/96 in on the raster.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "LabelJobRun.h"
#include "PdfJudge.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelLayout.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"

namespace {

QString Ean13(qint64 twelveDigits) {
  const QString d = QString::number(twelveDigits).rightJustified(12, '0');
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += d[i].digitValue() * (i % 2 ? 3 : 1);
  return d + QString::number((10 - sum % 10) % 10);
}

// Prints the descriptors as one job into a 600 dpi pdf.
void PrintLabels(const QString &pdf, const QStringList &descriptors, bool formatOne) {
  PrintLabelJob(pdf, 600, descriptors, formatOne);
}

// The page rasterised by pdftoppm, "-mono" or "-gray".
QImage Raster(const QString &pdf, int dpi, const QString &mode, QTemporaryDir &dir) {
  const QString base = dir.filePath(QStringLiteral("r%1%2").arg(dpi).arg(mode));
  pdfjudge::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), mode,
                                             QStringLiteral("-singlefile"), pdf, base});
  QImage image(base +
               (mode == QLatin1String("-mono") ? QStringLiteral(".pbm") : QStringLiteral(".pgm")));
  return image;
}

// Page one of a PDF rasterised one bit a dot by Ghostscript, whose fill
// rule (every dot a shape touches) is that of printers' raster filters.
QImage GsRaster(const QString &pdf, int dpi, QTemporaryDir &dir) {
  const QString file = dir.filePath(QStringLiteral("gs%1.pbm").arg(dpi));
  pdfjudge::Run(QStringLiteral("gs"),
                {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                 QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pbmraw"),
                 QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                 QStringLiteral("-r%1").arg(dpi), QStringLiteral("-sOutputFile=") + file, pdf});
  return QImage(file);
}

QStringList Scan(const QString &file) {
  QStringList found;
  const QString out =
      pdfjudge::Run(QStringLiteral("zbarimg"),
                    {QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                     QStringLiteral("-Sean13.enable"), QStringLiteral("-Scode128.enable"), file});
  for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    found << line.trimmed();
  found.removeDuplicates();
  found.sort();
  return found;
}

// Module widths of an EAN-13 from its first bar to its last, from the
// symbology's own tables.
std::vector<int> EanModules(const QString &code) {
  static const char *const kL[10] = {"3211", "2221", "2122", "1411", "1132",
                                     "1231", "1114", "1312", "1213", "3112"};
  static const char *const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                          "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  std::vector<int> m = {1, 1, 1};
  const char *parity = kParity[code[0].digitValue()];
  for (int i = 1; i <= 6; ++i) {
    const char *w = kL[code[i].digitValue()];
    if (parity[i - 1] == 'L')
      for (int k = 0; k < 4; ++k) m.push_back(w[k] - '0');
    else
      for (int k = 3; k >= 0; --k) m.push_back(w[k] - '0');
  }
  for (int k = 0; k < 5; ++k) m.push_back(1);
  for (int i = 7; i <= 12; ++i)
    for (int k = 0; k < 4; ++k) m.push_back(kL[code[i].digitValue()][k] - '0');
  for (int k = 0; k < 3; ++k) m.push_back(1);
  return m;
}

// Runs of one colour along the scan lines of the first label's cell (0.25 in
// to 2.25 in across, 0.1 in to 1.7 in down) on a one-bit raster of dpi dots
// to the inch, from the first black pixel to the last between the label's
// dotted edges (0.3 in and about 1.97 in); only the lines that cross exactly
// `count` runs (the lines through the bars).
std::vector<std::vector<int>> BarRuns(const QImage &page, int dpi, size_t count) {
  std::vector<std::vector<int>> lines;
  for (int y = dpi / 10; y < std::min(page.height(), dpi * 17 / 10); ++y) {
    const uchar *row = page.constScanLine(y);
    std::vector<int> runs;
    int first = -1, last = -1;
    for (int x = dpi * 30 / 100; x < dpi * 197 / 100; ++x)
      if (row[x] < 128) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    int start = first;
    for (int x = first + 1; x <= last + 1; ++x)
      if (x > last || (row[x] < 128) != (row[start] < 128)) {
        runs.push_back(x - start);
        start = x;
      }
    if (runs.size() == count) lines.push_back(runs);
  }
  return lines;
}

}  // namespace

// 28 distinct EAN-13 in format one and 28 Code 128 A in format two, each a
// full page: every barcode reads from one-bit and grey rasters at label and
// office printer resolutions, and no picture is embedded for them. At 600 dpi
// the first row of labels is rendered: every row and column of a page lands
// on the same device-pixel phase there (2 in and 1.6 in are whole pixels), so
// the row judges the page's bars as the whole page would, in a seventh of
// the time. A page made for a 150 dpi printer has its bars on that printer's
// dots (a module of 1/96 in is 1.56 dots there, too few for a scanner) and
// is rendered at 150 dpi.
TEST(BarcodeOnPaper, EveryBarcodeOfAFullPageReadsOnEveryRaster) {
  QTemporaryDir dir;
  struct Job {
    bool formatOne;
    QStringList descriptors, expected, firstRow;
  } jobs[2];
  jobs[0].formatOne = true;
  jobs[1].formatOne = false;
  for (int k = 0; k < 28; ++k) {
    const QString ean = Ean13(690102000000LL + 37 * k + 5);
    jobs[0].descriptors
        << ean +
               QStringLiteral(";编号:%1;品名:衬衣;型号:XL-%1;单位:件;产地:本地;单价:%1.50").arg(k);
    jobs[0].expected << QStringLiteral("EAN-13:") + ean;
    const QString code = QStringLiteral("AB%1-X").arg(100 + k);
    jobs[1].descriptors << code + QStringLiteral(";编号:%1;品名:衬衣;单价:9.90").arg(k);
    jobs[1].expected << QStringLiteral("CODE-128:") + code;
  }
  for (Job &job : jobs) {
    job.firstRow = job.expected.mid(0, 4);  // labels go four to a row
    job.firstRow.sort();
    job.expected.sort();
  }
  struct Raster {
    int dpi;
    const char *mode;
    bool firstRowOnly;
    int madeFor;  // the resolution the PDF is made at
  };
  const Raster rasters[] = {{150, "-mono", false, 150}, {150, "-gray", false, 150},
                            {203, "-mono", false, 600}, {203, "-gray", false, 600},
                            {300, "-mono", false, 600}, {300, "-gray", false, 600},
                            {600, "-mono", true, 600},  {600, "-gray", true, 600}};
  // The four pages, then all sixteen rasters side by side.
  std::vector<std::unique_ptr<QProcess>> runs;
  struct Made {
    const Job *job;
    const Raster *raster;
    QString file;
  };
  std::vector<Made> made;
  for (Job &job : jobs) {
    QString pdfs[2];  // made at 600 dpi, made at 150 dpi
    for (int at : {600, 150}) {
      const QString pdf =
          dir.filePath(QStringLiteral("%1-%2.pdf").arg(job.formatOne ? "one" : "two").arg(at));
      PrintLabelJob(pdf, at, job.descriptors, job.formatOne);
      ASSERT_EQ(pdfjudge::Pages(pdf), 1);
      // pdfimages lists a header of two lines and one line per image.
      const QString images =
          pdfjudge::Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
      EXPECT_EQ(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2)
          << images.toStdString();
      pdfs[at == 600 ? 0 : 1] = pdf;
    }
    for (const Raster &raster : rasters) {
      const QString pdf = pdfs[raster.madeFor == 600 ? 0 : 1];
      const QString mode = QLatin1String(raster.mode);
      const QString base =
          dir.filePath(QStringLiteral("r%1%2%3").arg(raster.dpi).arg(mode).arg(job.formatOne));
      QStringList args = {QStringLiteral("-r"), QString::number(raster.dpi), mode};
      if (raster.firstRowOnly)  // the page's width, the first row's 1.6 in
        args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y")
             << QStringLiteral("0") << QStringLiteral("-W")
             << QString::number(raster.dpi * 827 / 100) << QStringLiteral("-H")
             << QString::number(raster.dpi * 16 / 10);
      args << QStringLiteral("-singlefile") << pdf << base;
      runs.push_back(std::make_unique<QProcess>());
      runs.back()->start(QStringLiteral("pdftoppm"), args);
      made.push_back({&job, &raster, base + (mode == QLatin1String("-mono") ? ".pbm" : ".pgm")});
    }
  }
  for (auto &run : runs) run->waitForFinished(300000);
  for (const Made &m : made)
    EXPECT_EQ(Scan(m.file), m.raster->firstRowOnly ? m.job->firstRow : m.job->expected)
        << (m.job->formatOne ? "format one at " : "format two at ") << m.raster->dpi << " dpi "
        << m.raster->mode;
}

// A PDF for whatever printer takes it (600 dpi, the program's default) has
// EAN-13 modules of 3/200 in on a grid of 1/200 in from the page's corner:
// whole dots at 200 and 600 dpi, under the fill rule of a renderer that
// samples dot centres (poppler) and of one that fills every dot a shape
// touches (Ghostscript, as printers' filters do); 4.5 dots at 300 dpi,
// each run then within one dot of its modules. No bar gains a dot from its
// neighbour anywhere.
TEST(BarcodeOnPaper, ADefaultPdfHasModulesOfWholeDotsOfCommonPrinters) {
  QTemporaryDir dir;
  const QString code = Ean13(690102800016LL);
  const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
  PrintLabels(pdf, {code + QStringLiteral(";编号:1;品名:衬衣;型号:XL;单位:件;产地:本地;单价:1.50")},
              true);
  const std::vector<int> modules = EanModules(code);
  ASSERT_EQ(modules.size(), 59u);
  QImageReader::setAllocationLimit(512);  // an A4 page at 600 dpi, as Qt counts it
  for (const int dpi : {200, 300, 600}) {
    const struct {
      const char *renderer;
      QImage page;
    } rasters[] = {{"Ghostscript", GsRaster(pdf, dpi, dir)},
                   {"poppler", Raster(pdf, dpi, QStringLiteral("-mono"), dir)}};
    const double module = dpi * 3 / 200.0;
    const double slack = module == std::floor(module) ? 0.0 : 1.0;
    for (const auto &raster : rasters) {
      SCOPED_TRACE(std::string(raster.renderer) + " at " + std::to_string(dpi) + " dpi");
      const QImage page = raster.page.convertToFormat(QImage::Format_Grayscale8);
      ASSERT_FALSE(page.isNull());
      const std::vector<std::vector<int>> lines = BarRuns(page, dpi, modules.size());
      ASSERT_FALSE(lines.empty()) << "no scan line crosses exactly the 30 bars";
      const std::vector<int> &runs = lines[lines.size() / 2];
      for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_LE(std::abs(runs[i] - modules[i] * module), slack)
            << (i % 2 ? "space " : "bar ") << i << ": " << runs[i] << " px for " << modules[i]
            << " modules";
    }
  }
}

// A page made for a printer of 150 dpi has its bars on that printer's dots,
// 2 to a module. Rasterised at 150 dpi by a renderer that samples dot
// centres (poppler) and by one that fills every dot a shape touches
// (Ghostscript, as printers' filters do), every bar and space along a scan
// line is exactly its modules' dots: no bar gains a dot from its neighbour.
TEST(BarcodeOnPaper, BarsKeepTheirDotsUnderBothFillRules) {
  QTemporaryDir dir;
  const QString code = Ean13(690102800016LL);
  const QString pdf = dir.filePath(QStringLiteral("dots.pdf"));
  PrintLabelJob(pdf, 150, {code + QStringLiteral(";编号:1;品名:衬衣;单价:1.50")}, true);
  const std::vector<int> modules = EanModules(code);
  const int dpi = 150, dotsPerModule = 2;
  const struct {
    const char *renderer;
    QImage page;
  } rasters[] = {{"Ghostscript", GsRaster(pdf, dpi, dir)},
                 {"poppler", Raster(pdf, dpi, QStringLiteral("-mono"), dir)}};
  for (const auto &raster : rasters) {
    const QImage page = raster.page.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull()) << raster.renderer;
    const std::vector<std::vector<int>> lines = BarRuns(page, dpi, modules.size());
    ASSERT_FALSE(lines.empty()) << raster.renderer << ": no scan line crosses exactly the 30 bars";
    const std::vector<int> &runs = lines[lines.size() / 2];
    for (size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(runs[i], modules[i] * dotsPerModule)
          << raster.renderer << ": " << (i % 2 ? "space " : "bar ") << i << " of " << modules[i]
          << " modules";
  }
}

// Where a module of whole dots is more than 1/96 in (2 dots of a 150 dpi
// printer) the barcode's picture grows; its bars get shorter by as much, so
// that the price below them starts below the bars' foot (the foot of the
// long guard bars, lowest of the bars), as it does at 600 dpi. (Before,
// at 150 dpi the bars ran 17 dots into the price.)
TEST(BarcodeOnPaper, ThePriceStartsBelowTheBarsAtEveryResolution) {
  QTemporaryDir dir;
  const QString code = Ean13(690102800016LL);
  QImageReader::setAllocationLimit(512);  // an A4 page at 600 dpi, as Qt counts it
  for (const int dpi : {150, 203, 600}) {
    SCOPED_TRACE(dpi);
    const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(dpi));
    PrintLabelJob(pdf, dpi, {code + QStringLiteral(";编号:1;品名:衬衣;单价:1.50")}, true);
    double priceTop = -1;
    for (const auto &w : pdfjudge::Words(pdf))
      if (w.text.startsWith(QStringLiteral("单价"))) priceTop = w.yMin / 72.0 * dpi;
    ASSERT_GT(priceTop, 0);
    const QImage page =
        Raster(pdf, dpi, QStringLiteral("-mono"), dir).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    // The lowest foot of a vertical run of ink at least 0.2 in long in the
    // first label's cell: the bars.
    int foot = -1;
    for (int x = dpi / 4; x < 2 * dpi; ++x) {
      int run = 0;
      for (int y = 0; y < dpi * 17 / 10; ++y) {
        run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0;
        if (run >= dpi / 5) foot = std::max(foot, y);
      }
    }
    ASSERT_GT(foot, 0) << "no bars";
    // (the price's box starts at its line's top, above its ink: a dot of
    // the grid's rounding is allowed)
    EXPECT_GT(priceTop + 1, foot) << "the price's top at " << priceTop << " px, the bars end at "
                                  << foot;
  }
}

// The digits under the bars are text in the barcode's font, drawn at the
// page's resolution, not the screen's pixels made larger: pdftotext finds
// them, in reading order making the code, inside the barcode's width and
// between the line above the barcode and the price; and the code still
// reads from the same page.
TEST(BarcodeOnPaper, TheDigitsArePrintedAsText) {
  QTemporaryDir dir;
  const QString code = Ean13(690102800016LL);
  for (const bool formatOne : {true, false})
    for (const int dpi : {150, 203, 600}) {
      SCOPED_TRACE(std::string(formatOne ? "format one" : "format two") + " at " +
                   std::to_string(dpi) + " dpi");
      const QString pdf = dir.filePath(QStringLiteral("d%1.pdf").arg(dpi));
      PrintLabelJob(pdf, dpi, {code + QStringLiteral(";品名:衬衣;单价:1.50")}, formatOne);
      double nameBottom = -1, priceTop = -1;
      QString digits;
      std::vector<pdfjudge::Word> pieces;
      for (const auto &w : pdfjudge::Words(pdf)) {
        if (w.page != 1) continue;
        if (w.text.startsWith(QStringLiteral("品名"))) nameBottom = w.yMax;
        if (w.text.startsWith(QStringLiteral("单价"))) priceTop = w.yMin;
        if (w.text.contains(QRegularExpression(QStringLiteral("^[0-9]+$"))) && w.xMin < 144) {
          digits += w.text;
          pieces.push_back(w);
        }
      }
      EXPECT_EQ(digits, code);
      ASSERT_FALSE(pieces.empty());
      for (const auto &w : pieces) {
        EXPECT_GE(w.yMin, nameBottom - 1) << w.text.toStdString();
        EXPECT_LE(w.yMax, priceTop + 1) << w.text.toStdString();
      }
      EXPECT_EQ(pdfjudge::Barcodes(pdf, 300), QStringList{QStringLiteral("EAN-13:") + code});
    }
}
