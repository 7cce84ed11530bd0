// The printer devices of the platform: the paper codes of the device
// settings against Qt's page sizes, and the PDF-file device's geometry,
// pages and failures, judged by pdfinfo and pdftotext in the file it writes.
#include "platform/PrinterDevice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "SmallFileSystem.h"

using platform::PageSizeForPaperCode;
using platform::PaperCodeForPageSize;

// Each row is checked in both directions. Code 14 maps to FanFoldGermanLegal, and codes 28 to 30
// run C5, C3, C4, out of size order.
TEST(PaperCodes, MapToQtPageSizes) {
  struct Row {
    int code;
    QPageSize::PageSizeId id;
    const char *origin;
  } rows[] = {
      {1, QPageSize::Letter, "letter"},
      {5, QPageSize::Legal, "legal"},
      {9, QPageSize::A4, "A4"},
      {11, QPageSize::A5, "A5"},
      {14, QPageSize::FanFoldGermanLegal, "folio, 8.5 x 13 in, has no Qt name of its own"},
      {28, QPageSize::EnvelopeC5, "envelope C5, one of the three out-of-order codes"},
      {29, QPageSize::EnvelopeC3, "envelope C3"},
      {30, QPageSize::EnvelopeC4, "envelope C4"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(PageSizeForPaperCode(r.code), r.id) << r.origin;
    EXPECT_EQ(PaperCodeForPageSize(r.id), r.code) << r.origin;
  }
}

namespace {

// A field of `pdfinfo`, e.g. "Pages", "Page size".
QString PdfInfo(const QString &pdf, const QString &field) {
  // Waits up to 30 s. A missing tool or field gives an empty string, so the comparison fails
  // instead of throwing.
  QProcess p;
  p.start(QStringLiteral("pdfinfo"), {pdf});
  p.waitForFinished(30000);
  // pdfinfo prints "Field: value" lines, so "Pages:      3" gives "3" after the prefix is cut and
  // the rest trimmed.
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
  return {};
}

// The left edges, in points, of the words `pdftotext -bbox` finds on each page.
std::vector<std::vector<double>> WordLefts(const QString &pdf) {
  QProcess p;
  // "-" sends the bounding-box HTML to standard output.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  p.waitForFinished(30000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // Captures the xMin attribute only when it comes first in the word tag.
  static const QRegularExpression word(QStringLiteral(R"re(<word xMin="([\d.]+)")re"));
  std::vector<std::vector<double>> pages;
  // Splitting at "<page " leaves the header at index 0, which mid(1) drops; every later chunk is
  // one page.
  for (const QString &chunk : html.split(QStringLiteral("<page ")).mid(1)) {
    std::vector<double> lefts;
    auto it = word.globalMatch(chunk);
    while (it.hasNext()) lefts.push_back(it.next().captured(1).toDouble());
    pages.push_back(lefts);
  }
  return pages;
}

// The fixture owns the temporary folder and the device. Members are destroyed in reverse order, so
// device_ goes before dir_ removes its folder.
class PdfDevice : public ::testing::Test {
 protected:
  // Fails the test when the temporary folder could not be made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // A PDF-file device of that resolution and unprintable strips (inches:
  // left, top, right, bottom), writing PdfPath().
  platform::PdfFileDevice &UsePdfDevice(int resolution, QMarginsF unprintable = QMarginsF()) {
    // Each call replaces and frees the previous device.
    device_ = std::make_unique<platform::PdfFileDevice>(PdfPath(), resolution, unprintable);
    return *device_;
  }
  QString PdfPath() const { return dir_.filePath(QStringLiteral("out.pdf")); }

  QTemporaryDir dir_;
  std::unique_ptr<platform::PdfFileDevice> device_;
};

}  // namespace

TEST_F(PdfDevice, GeometryInDevicePixels) {
  // Strips of whole points, as PDF pages measure them.
  platform::PdfFileDevice &d = UsePdfDevice(600, QMarginsF(0.25, 0.125, 0.25, 0.5));
  platform::DeviceSettings s;
  s.paperCode = 1;  // letter
  s.orientationCode = platform::kOrientationPortrait;
  d.ApplySettings(s);
  EXPECT_EQ(d.LogicalDpiX(), 600);
  // Letter is 8.5 x 11 in, so at 600 dpi it is 5100 x 6600 pixels.
  EXPECT_EQ(d.PhysicalPageSize(), QSize(5100, 6600));
  // The offset is the left and top strips: 0.25 in gives 150 and 0.125 in gives 75.
  EXPECT_EQ(d.PrintingOffset(), QPoint(150, 75));
  // Width 5100 - 150 - 150 = 4800; height 6600 - 75 - 300 = 6225.
  EXPECT_EQ(d.PrintableSize(), QSize(5100 - 300, 6600 - 75 - 300));

  s.orientationCode = platform::kOrientationLandscape;
  d.ApplySettings(s);
  // Landscape swaps the two sides, and the settings keep the new code.
  EXPECT_EQ(d.PhysicalPageSize(), QSize(6600, 5100));
  EXPECT_EQ(d.Settings().orientationCode, platform::kOrientationLandscape);
}

TEST_F(PdfDevice, DocumentPagesAndPaperReachTheFile) {
  platform::PdfFileDevice &d = UsePdfDevice(300);
  platform::DeviceSettings s;
  s.paperCode = 9;  // A4
  d.ApplySettings(s);
  ASSERT_TRUE(d.BeginDoc(QStringLiteral("Job title")));
  // Pages count from 1 once BeginDoc succeeds, and each NewPage adds one.
  EXPECT_EQ(d.PageNumber(), 1);
  d.Painter()->drawText(QPoint(300, 300), QStringLiteral("first"));
  EXPECT_TRUE(d.NewPage());
  EXPECT_TRUE(d.NewPage());
  EXPECT_EQ(d.PageNumber(), 3);
  // A second BeginDoc while a document is open is refused.
  EXPECT_FALSE(d.BeginDoc(QStringLiteral("again"))) << "one document at a time";
  d.EndDoc();
  EXPECT_FALSE(d.Printing());
  EXPECT_EQ(d.Painter(), nullptr);

  EXPECT_EQ(PdfInfo(PdfPath(), QStringLiteral("Pages")), QStringLiteral("3"));
  // A4 is 595 x 842 points, so the reported size starts with 595.
  EXPECT_TRUE(PdfInfo(PdfPath(), QStringLiteral("Page size")).startsWith(QStringLiteral("595")))
      << PdfInfo(PdfPath(), QStringLiteral("Page size")).toStdString();
  EXPECT_EQ(PdfInfo(PdfPath(), QStringLiteral("Title")), QStringLiteral("Job title"));
}

TEST_F(PdfDevice, PainterOriginIsThePrintableCorner) {
  // The strips are 1 in on the left and 0.5 in at the top; none on the right or bottom.
  platform::PdfFileDevice &d = UsePdfDevice(600, QMarginsF(1, 0.5, 0, 0));
  ASSERT_TRUE(d.BeginDoc(QString()));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(100);
  d.Painter()->setFont(f);
  // x = 0 is the printable corner, so the word should begin 1 in, or 72 points, from the page
  // edge, within 2 points.
  d.Painter()->drawText(QPoint(0, 100), QStringLiteral("Origin"));
  d.EndDoc();
  const auto pages = WordLefts(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 1u);
  EXPECT_NEAR(pages[0][0], 72.0, 2.0);  // 1 in unprintable strip on the left
}

// A file system that fills up under a document: NewPage and EndDoc report it
// (naming the file), the file there before stays as it was, nothing is left
// beside it; AbortDoc writes nothing at all.
TEST_F(PdfDevice, AFullDiskIsReportedByNewPageAndEndDoc) {
  const QString small = dir_.filePath(QStringLiteral("small"));
  // Mounts a small file system in the test's folder; the test is skipped where that cannot be
  // done.
  const SmallFileSystem fileSystem(small);
  if (!fileSystem.Mounted())
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << fileSystem.Error();
  const QString pdf = small + QStringLiteral("/labels.pdf");
  {
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
  }
  auto readOld = [&] {
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // After any failure the folder must list only the file that was there before.
  const QStringList onlyOld{QStringLiteral("labels.pdf")};

  platform::PdfFileDevice device(pdf, 600);
  ASSERT_TRUE(device.BeginDoc(QStringLiteral("full")));
  // The pixel formula gives values that do not compress, so each page adds much of the raw 600 x
  // 600 image.
  QImage noise(600, 600, QImage::Format_RGB32);  // does not compress
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgb(x * 7 ^ y * 13, y * 31, x * y));
  bool newPageFailed = false;
  // At most 20 pages are drawn; the loop stops at the first NewPage that fails.
  for (int page = 0; page < 20 && !newPageFailed; ++page) {
    device.Painter()->drawImage(QPoint(0, 0), noise);
    newPageFailed = !device.NewPage();
  }
  EXPECT_TRUE(newPageFailed) << "NewPage reports the full disk";
  EXPECT_FALSE(device.EndDoc());
  // The error text must name the target file.
  EXPECT_TRUE(device.LastError().contains(pdf)) << device.LastError().toStdString();
  EXPECT_EQ(readOld(), "old contents");
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), onlyOld);

  // The same device can start a new document after a failed one.
  ASSERT_TRUE(device.BeginDoc(QStringLiteral("dropped")));
  device.Painter()->drawText(QPoint(100, 100), QStringLiteral("dropped"));
  device.AbortDoc();
  EXPECT_EQ(readOld(), "old contents");
  EXPECT_EQ(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), onlyOld);

  // A one-page document fits, replaces the old file and is read back as one page.
  ASSERT_TRUE(device.BeginDoc(QStringLiteral("fits")));
  device.Painter()->drawText(QPoint(100, 100), QStringLiteral("fits"));
  EXPECT_TRUE(device.EndDoc()) << device.LastError().toStdString();
  EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
}
