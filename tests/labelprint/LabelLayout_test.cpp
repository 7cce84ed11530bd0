// Label layout judged on the printed PDF: pages, where each text lands,
// dotted edges, and barcodes a scanner reads.
#include "labelprint/LabelLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "PdfJudge.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelDevice.h"
#include "labelprint/LabelJob.h"
#include "platform/Canvas.h"
#include "platform/FileQuestions.h"
#include "platform/Fonts.h"
#include "platform/MessageBoxes.h"
#include "platform/Picture.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr2.h"

using labelprint::LabelLayout;

namespace {

class Layout : public LabelLayout {};

class LabelLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallFontSubstitutions();
    pdf = dir.filePath("labels.pdf");
    device = std::make_unique<platform::PdfFileDevice>(pdf, 600);
    printObject.SetDevice(device.get());
    previous = platform::SetBoxHandler([this](const platform::BoxRequest &r) {
      boxes << r.text;
      return platform::BoxAnswer::No;
    });
    labelprint::ConfigureLabelPrintObject(printObject);
    printObject.SetShowProgress(false);
    labelprint::ConfigureLabelBarcode(control);
    layout.MWPrintObject1 = &printObject;
    layout.BarCode1 = &control;
    layout.Image2 = &scratch;
    layout.Fgongmi = "小店";
  }
  void TearDown() override { platform::SetBoxHandler(previous); }
  void Print(const QStringList &descriptors, bool formatOne = false) {
    layout.aabb = descriptors;
    layout.Fbarformated = formatOne;
    control.SetTextPosition(formatOne ? barcode::tpBottomLeft : barcode::tpBottomCenter);
    layout.RunBatch();
  }
  std::vector<pdfjudge::Word> WordsOnPage(int page, const QString &text) {
    std::vector<pdfjudge::Word> out;
    for (const auto &w : pdfjudge::Words(pdf))
      if (w.page == page && w.text == text) out.push_back(w);
    return out;
  }

  QTemporaryDir dir;
  QString pdf;
  QStringList boxes;
  platform::BoxHandler previous;
  std::unique_ptr<platform::PrinterDevice> device;  // outlives printObject
  TMWPrintObject printObject;
  barcode::TBarCode control;
  platform::Picture scratch;
  Layout layout;
};

}  // namespace

namespace {

// A grey rendering of the part of page one between the corners (inches).
QImage Rendered(const QString &pdf, QRectF inches, int dpi = 300) {
  QTemporaryDir dir;
  const QString base = dir.filePath("part");
  pdfjudge::Run("pdftoppm", {"-gray", "-r", QString::number(dpi), "-f", "1", "-l", "1",
                             "-singlefile", "-x", QString::number(qRound(inches.x() * dpi)), "-y",
                             QString::number(qRound(inches.y() * dpi)), "-W",
                             QString::number(qRound(inches.width() * dpi)), "-H",
                             QString::number(qRound(inches.height() * dpi)), pdf, base});
  return QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
}

// Pixels dark in before that are light in after.
int Erased(const QImage &before, const QImage &after) {
  int n = 0;
  for (int y = 0; y < std::min(before.height(), after.height()); ++y)
    for (int x = 0; x < std::min(before.width(), after.width()); ++x)
      if (qGray(before.pixel(x, y)) < 128 && qGray(after.pixel(x, y)) >= 128) ++n;
  return n;
}

// An EAN-13 of the given twelve digits and its check digit.
QString Ean13(const QString &twelve) {
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
  return twelve + QString::number((10 - sum % 10) % 10);
}

}  // namespace

TEST(LabelGeometry, CellsAreTwoInchesWideAndOnePointSixHigh) {
  const auto g = labelprint::GeometryOf(1, 1);
  EXPECT_DOUBLE_EQ(g.x0, 2.25);
  EXPECT_DOUBLE_EQ(g.xt, 2.35);
  EXPECT_DOUBLE_EQ(g.xr, 4.0);
  EXPECT_NEAR(g.y0, 1.7, 1e-9);
  EXPECT_NEAR(labelprint::GeometryOf(3, 6).y0, 9.7, 1e-9);
  EXPECT_EQ(labelprint::UpperLatin("型号：ddd-98sw äb"), "型号：DDD-98SW äB");
}

TEST_F(LabelLayoutTest, PageCountFollowsTheLabelsWithoutATrailingBlankSheet) {
  struct Case {
    int labels;
    int pages;
  } cases[] = {{0, 1}, {1, 1}, {28, 1}, {29, 2}, {56, 2}, {57, 3}};
  for (const Case &c : cases) {
    SetUp();
    Print(QStringList(c.labels, "-;品名:裤子;单价:30"));
    EXPECT_EQ(pdfjudge::Pages(pdf), c.pages) << c.labels << " labels";
    TearDown();
  }
}

TEST_F(LabelLayoutTest, TheTwentyNinthLabelIsAloneAtTheTopLeftOfPageTwo) {
  QStringList labels(28, "-;X;-");
  labels << "-;LAST;-";
  Print(labels);
  const auto last = WordsOnPage(2, "LAST");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NEAR(last[0].xMin / 72, 0.35, 0.05);
  EXPECT_TRUE(WordsOnPage(2, "X").empty());
}

TEST_F(LabelLayoutTest, LabelFiveLandsInColumnOneRowOne) {
  QStringList labels(5, "-;-");
  labels << "6901028095884;l1;l2;l3;单价:1";
  Print(labels);
  // Text is written with its top at the given y; pdftotext's box starts a
  // little lower, at the top of the glyphs.
  auto top = [&](const QString &text) {
    const auto w = WordsOnPage(1, text);
    return w.empty() ? -1.0 : w[0].yMin / 72;
  };
  auto left = [&](const QString &text) {
    const auto w = WordsOnPage(1, text);
    return w.empty() ? -1.0 : w[0].xMin / 72;
  };
  EXPECT_NEAR(left("L1"), 2.35, 0.03);  // lines are upper-cased
  EXPECT_NEAR(top("L1"), 1.85, 0.06);
  EXPECT_NEAR(top("L2"), 2.0, 0.06);
  EXPECT_NEAR(top("L3"), 2.15, 0.06);
  EXPECT_NEAR(top("单价"), 2.72, 0.06);  // the bold Chinese and the digits are two words
  const auto shops = WordsOnPage(1, "小店");
  ASSERT_EQ(shops.size(), 6u);
  int inLabelFive = 0;
  for (const auto &shop : shops) {
    if (std::abs(shop.xMin / 72 - 2.35) > 0.05 || shop.yMin / 72 < 1.7) continue;
    ++inLabelFive;
    EXPECT_NEAR(shop.yMin / 72, 2.85, 0.06);
  }
  EXPECT_EQ(inLabelFive, 1);
  // 17 dots on the right edge of this label, the last at 3.06; the bottom
  // rule at 3.19. On the left edge the six beside the bars are left out:
  // they would stand in the EAN-13's left quiet zone of 11 modules.
  int leftDots = 0, rightDots = 0;
  double lowest = 0;
  for (const auto &w : pdfjudge::Words(pdf)) {
    if (w.text != "." || w.yMin / 72 < 1.7 || w.yMin / 72 > 3.3) continue;
    if (std::abs(w.xMin / 72 - 2.25) < 0.05) {
      ++leftDots;
      lowest = std::max(lowest, w.yMin / 72);
    }
    if (std::abs(w.xMin / 72 - 4.0) < 0.05) ++rightDots;
  }
  EXPECT_EQ(leftDots, 11);
  EXPECT_EQ(rightDots, 17);
  EXPECT_NEAR(lowest, 3.06, 0.06);
}

TEST_F(LabelLayoutTest, DotsFollowWhatTheLabelHolds) {
  // A barcode and a price: 12 dots with no lines, 14 with one, 17 with three, 18 with four
  // on the right edge; on the left edge fewer, none beside the bars (in
  // the EAN-13's left quiet zone).
  struct Case {
    QString descriptor;
    int dots, leftDots;
  } cases[] = {{"6901028095884;单价:1", 12, 5},
               {"6901028095884;a1;单价:1", 14, 8},
               {"6901028095884;a1;a2;a3;单价:1", 17, 11},
               {"6901028095884;a1;a2;a3;a4;单价:1", 18, 12},
               {"6901028095884;a1;a2;a3;a4;a5;a6;单价:1", 18, 12}};
  for (const Case &c : cases) {
    SetUp();
    Print({c.descriptor});
    int dots = 0, leftDots = 0;
    for (const auto &w : pdfjudge::Words(pdf)) {
      if (w.text == "." && std::abs(w.xMin / 72 - 2.0) < 0.05) ++dots;
      if (w.text == "." && std::abs(w.xMin / 72 - 0.25) < 0.05) ++leftDots;
    }
    EXPECT_EQ(dots, c.dots) << c.descriptor.toStdString();
    EXPECT_EQ(leftDots, c.leftDots) << c.descriptor.toStdString();
    TearDown();
  }
}

TEST_F(LabelLayoutTest, BarcodesOnThePageScan) {
  Print({"6901028095884;品名:衣服;单价:28", "ABC-123;x1;-", "-;no barcode;单价:5"}, true);
  QStringList found = pdfjudge::Barcodes(pdf, 300);
  found.sort();
  EXPECT_EQ(found, (QStringList{"CODE-128:ABC-123", "EAN-13:6901028095884"}));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

// The progress window advances while the labels are recorded, one step at
// a time and painted as it goes, and goes away with the job.
TEST_F(LabelLayoutTest, ProgressAdvancesWhileRecording) {
  printObject.SetShowProgress(true);
  QStringList labels;
  for (int i = 0; i < 40; ++i) labels << QStringLiteral("-;label %1;-").arg(i);
  std::vector<int> shown;
  QString caption;
  layout.OnLabelDone = [&](int done, int) {
    if (done != 1) return;
    ASSERT_NE(printObject.ProgressBar, nullptr);
    caption = printObject.ProgressBar->PrintCaption->text();
    QObject::connect(printObject.ProgressBar->PrintBar, &QProgressBar::valueChanged,
                     [&](int v) { shown.push_back(v); });
  };
  Print(labels);
  EXPECT_EQ(caption, QStringLiteral("正在生成打印数据，请稍等....."));
  ASSERT_FALSE(shown.empty()) << "the bar moved while recording";
  EXPECT_EQ(shown.front(), 2);  // 1 of 40 is 2 %, then every label
  EXPECT_EQ(shown.back(), 100);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(printObject.ProgressBar, nullptr);
  EXPECT_EQ(pdfjudge::Pages(pdf), 2);
}

TEST_F(LabelLayoutTest, RefusedBarcodeStopsTheBatchAtThatLabel) {
  layout.aabb = {"6901028095884;ok;-", "12345A;bad;-", "-;never;-"};
  try {
    layout.RunBatch();
    FAIL() << "a barcode the control refuses must stop the batch";
  } catch (const std::exception &e) {
    EXPECT_EQ(layout.CurrentLabel, 1);
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("12345A")) << e.what();
  }
  printObject.Abort();
  EXPECT_EQ(pdfjudge::Pages(pdf), -1);  // nothing printed
}

TEST_F(LabelLayoutTest, NoPrinterEndsTheJobQuietlyAfterSayingSo) {
  auto system = std::make_unique<platform::SystemPrinterDevice>();
  if (!system->Printers().isEmpty()) GTEST_SKIP() << "this machine has printers";
  printObject.SetDevice(system.get());
  device = std::move(system);
  layout.aabb = {"-;x;-"};
  layout.RunBatch();
  EXPECT_FALSE(layout.JobStarted);
  EXPECT_EQ(boxes, QStringList{"打印机没有安装."});
}

// A PDF device that reports no installed printer at all.
class NoPrinters : public platform::PdfFileDevice {
 public:
  using PdfFileDevice::PdfFileDevice;
  QStringList Printers() const override { return {}; }
};

// Without a printer installed, a previewed job is laid out on a virtual
// device handed to its print object: the preview comes up, its "打印" says
// why it cannot print and saves the labels into a PDF file instead. The
// print object has its own device back afterwards, which printed nothing.
TEST_F(LabelLayoutTest, WithoutAPrinterThePreviewSavesAPdfInstead) {
  auto none = std::make_unique<NoPrinters>(dir.filePath("never.pdf"), 300);
  printObject.SetDevice(none.get());
  device = std::move(none);
  const QString saved = dir.filePath("saved.pdf");
  const platform::FileQuestionHandler kept =
      platform::SetFileQuestionHandler([&](const platform::FileQuestion &) { return saved; });
  bool previewed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *preview = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
    if (!preview) return;
    poll.stop();
    previewed = true;
    QTest::mouseClick(preview->PrintBtn, Qt::LeftButton);
    preview->close();
  });
  poll.start(20);
  layout.FPreview = true;
  {
    labelprint::NoPrinterPreview virtualDevice(printObject, true);
    EXPECT_TRUE(virtualDevice.Active());
    EXPECT_TRUE(printObject.Device().StandsInForPrinter());
    Print({"6901028095884;品名:衬衫"});
  }
  platform::SetFileQuestionHandler(kept);
  EXPECT_TRUE(previewed);
  EXPECT_EQ(&printObject.Device(), device.get()) << "its own device back";
  EXPECT_TRUE(boxes.contains("没有安装打印机，不能打印。可以把标签存为PDF文件，以后再打印。"))
      << boxes.join('|').toStdString();
  EXPECT_EQ(pdfjudge::Pages(saved), 1);
  EXPECT_TRUE(pdfjudge::Text(saved).contains("衬衫")) << pdfjudge::Text(saved).toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("never.pdf")));
  EXPECT_EQ(pdfjudge::Pages(pdf), -1) << "nothing on the fixture's own file either";
}

// Every barcode on a full page scans: all 28 cells, EAN-13 (short texts are
// zero-padded) and Code 128 A, 0 to 6 text lines, with and without price, in
// both formats, rasterised at 300 and 600 dpi.
TEST_F(LabelLayoutTest, EveryBarcodeOfAFullPageScansInBothFormats) {
  auto ean = [](qint64 n) {
    QString d = QString::number(n).rightJustified(12, '0');
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += d[i].digitValue() * (i % 2 ? 3 : 1);
    return d + QString::number((10 - sum % 10) % 10);
  };
  for (bool formatOne : {true, false}) {
    SetUp();
    QStringList labels;
    QStringList expected;
    for (int k = 0; k < 28; ++k) {
      QString code;
      if (k % 3 == 0) {
        code = QString("C%1-X").arg(k);  // a capital before the end: Code 128 A
        expected << "CODE-128:" + code;
      } else if (k % 7 == 1) {
        const QString full = ean(4711000 + k);  // a short text: the engine pads it with zeros
        code = QString::number(full.toLongLong());
        expected << "EAN-13:" + full;
      } else {
        code = ean(690102800000LL + k);
        expected << "EAN-13:" + code;
      }
      QString d = code;
      for (int line = 0; line < k % 7; ++line) d += QString(";line %1").arg(line);
      d += k % 2 ? ";单价:9.90" : ";-";
      labels << d;
    }
    Print(labels, formatOne);
    expected.sort();
    for (int dpi : {300, 600}) {
      QStringList found = pdfjudge::Barcodes(pdf, dpi);
      found.sort();
      for (const QString &e : expected)
        EXPECT_TRUE(found.contains(e))
            << e.toStdString() << " at " << dpi << " dpi, format " << (formatOne ? "one" : "two");
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    TearDown();
  }
}

// Labels of up to five lines keep their places; six lines close up to a
// 0.125 in step so that the price and the shop name stay above the next row.
TEST_F(LabelLayoutTest, SixLinesKeepPriceAndShopNameInsideTheCell) {
  for (int n : {5, 6}) {
    SetUp();
    QString d = "6901028095884";
    for (int i = 1; i <= n; ++i) d += QString(";a%1").arg(i);
    Print({d + ";单价:1", "-;-", "-;-", "-;-", "6901234567892;below;-"});
    const double step = n == 6 ? 0.125 : 0.15, y0 = 0.1, cellBottom = 1.7;
    const auto words = pdfjudge::Words(pdf);
    auto in = [&](const QString &text) {
      for (const auto &w : words)
        if (w.text == text && w.xMin / 72 < 2.0 && w.yMin / 72 < cellBottom) return w;
      return pdfjudge::Word{0, -1, -1, -1, -1, {}};
    };
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(in(QString("A%1").arg(i)).yMin / 72, y0 + step * i, 0.06)
          << n << " lines, line " << i;
    const auto price = in("单价"), shop = in("小店");
    EXPECT_NEAR(price.yMin / 72, y0 + step * n + 0.57, 0.06) << n << " lines";
    EXPECT_NEAR(shop.yMin / 72, y0 + step * n + 0.7, 0.06) << n << " lines";
    EXPECT_LE(price.yMax / 72, cellBottom) << n << " lines";
    EXPECT_LE(shop.yMax / 72, cellBottom) << n << " lines";
    QStringList found = pdfjudge::Barcodes(pdf, 300);
    found.sort();
    EXPECT_EQ(found, (QStringList{"EAN-13:6901028095884", "EAN-13:6901234567892"}))
        << n << " lines";
    TearDown();
  }
}

// A line wider than its cell stops at the right dotted edge, whole
// characters only, and the neighbour's text is left alone; so do a long
// price and a long shop name.
TEST_F(LabelLayoutTest, LongLinesAreClippedAtTheCellsRightEdge) {
  const QString longLine = "品名:超长的名字超长的名字超长的名字超长的名字ABCDEFGHIJ";
  layout.Fgongmi = "很长的店名很长的店名很长的店名很长的店名很长的店名";
  Print({"6901028095884;" + longLine + ";单价:1234567890123456789012345", "-;NEXT;-"});
  const auto words = pdfjudge::Words(pdf);
  int seen = 0;
  for (const auto &w : words) {
    if (w.xMin / 72 > 2.0 || w.text == "." || w.text.startsWith('-')) continue;
    ++seen;
    EXPECT_LE(w.xMax / 72, 2.0 + 0.01) << w.text.toStdString() << " runs over the right edge";
  }
  EXPECT_GE(seen, 3);
  const QString text = pdfjudge::Text(pdf);
  // The clipped line is a start of the line as sent, cut between characters.
  const QString cut = longLine.left(8);
  EXPECT_TRUE(text.contains(cut)) << text.toStdString();
  EXPECT_FALSE(text.contains(longLine));
  EXPECT_TRUE(text.contains("很长的店名")) << text.toStdString();
  bool next = false;
  for (const auto &w : words)
    next = next || (w.text == "NEXT" && std::abs(w.xMin / 72 - 2.35) < 0.03);
  EXPECT_TRUE(next);
  EXPECT_TRUE(pdfjudge::Barcodes(pdf, 300).contains("EAN-13:6901028095884"));
}

// More lines than a cell holds (the batch tool takes any number): what does
// not fit is clipped at the cell bottom, and the label below is exactly as
// it is under an empty label.
TEST_F(LabelLayoutTest, MoreThanSixLinesStopAtTheCellBottom) {
  const QStringList below{"-;-", "-;-", "-;-", "6901234567892;below;单价:2"};
  Print(QStringList{"-;-"} + below);
  const QString reference = dir.filePath("reference.pdf");
  QFile::copy(pdf, reference);
  // Row 1 starts at 1.7 in; the bottom rule of row 0 reaches to about 1.8 in.
  const QRectF nextCell(0.2, 1.82, 1.85, 1.45);
  const QImage expected = Rendered(reference, nextCell);
  ASSERT_FALSE(expected.isNull());
  for (int n : {7, 9, 12, 20}) {
    SetUp();
    QString d = "6901028095884";
    for (int i = 1; i <= n; ++i) d += QString(";L%1").arg(i);
    Print(QStringList{d + ";单价:1"} + below);
    EXPECT_EQ(Rendered(pdf, nextCell), expected) << n << " lines print over the next label";
    for (const auto &w : pdfjudge::Words(pdf)) {
      if (w.xMin / 72 < 2.0 && QRegularExpression("^L\\d+$").match(w.text).hasMatch()) {
        EXPECT_LE(w.yMax / 72, 1.7) << n << " lines: " << w.text.toStdString();
      }
    }
    EXPECT_TRUE(pdfjudge::Barcodes(pdf, 300).contains("EAN-13:6901234567892")) << n << " lines";
    TearDown();
  }
}

// Label text has a clear background: the next row's top rule, written
// after it, leaves the descenders of the shop name above it alone.
TEST_F(LabelLayoutTest, NextRowLeavesTheShopNameWhole) {
  layout.Fgongmi = "gjpqy小店yqpjg";
  const QString five = "6901028095884;a1;a2;a3;a4;a5;单价:1";
  Print({five});
  const QString alone = dir.filePath("alone.pdf");
  QFile::copy(pdf, alone);
  double top = -1, bottom = -1;
  for (const auto &w : pdfjudge::Words(alone))
    if (w.text.startsWith("gjpqy")) top = w.yMin / 72, bottom = w.yMax / 72;
  ASSERT_GT(top, 1.0);
  SetUp();
  layout.Fgongmi = "gjpqy小店yqpjg";
  Print({five, "-;-", "-;-", "-;-", five});
  const QRectF shop(0.3, top - 0.02, 1.7, bottom - top + 0.08);
  const QImage before = Rendered(alone, shop, 600), after = Rendered(pdf, shop, 600);
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(Erased(before, after), 0);
}

// The digits under an EAN-13 fit inside the scratch picture in both
// formats, with the widest digits of the face: drawn further right, the
// picture holds the same ink, so nothing was cut at its left edge; in format
// one the leading digit and the two groups of six stay in their places.
TEST_F(LabelLayoutTest, EanDigitsFitInsideThePictureInBothFormats) {
  for (bool formatOne : {true, false}) {
    labelprint::ConfigureLabelBarcode(control);
    // The control's 14-pixel 宋体 as a 96-ppi screen gives it: 14 pixels on
    // the 96-ppi picture too (format one draws its digits at 10 points).
    control.font().SetPixelsPerInch(96);
    control.font().SetHeight(-14);
    control.SetTextPosition(formatOne ? barcode::tpBottomLeft : barcode::tpBottomCenter);
    layout.Fbarformated = formatOne;
    // The digits as the control writes them: 10 points for format one.
    platform::Picture probe(10, 10);
    probe.canvas().SetFont(control.font());
    if (formatOne) probe.canvas().font().SetSize(10);
    int widest = 0;
    for (int d = 1; d <= 9; ++d)
      if (probe.canvas().TextWidth(QString::number(d)) >
          probe.canvas().TextWidth(QString::number(widest)))
        widest = d;
    const int left = formatOne ? 8 : 0;
    for (const QString &code :
         {Ean13(QString(12, QChar('0' + widest))), QString("6901028095884")}) {
      const std::string what = code.toStdString() + (formatOne ? ", format one" : ", format two");
      ASSERT_TRUE(layout.DrawBarcode(code));
      const QImage drawn = scratch.Image();
      platform::Picture wide(labelprint::kScratchWidth + 40, labelprint::kScratchHeight);
      control.Draw(wide.canvas(), left + 20, 0, 40);
      const QImage shifted = wide.Image();
      int diff = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          if ((drawn.pixel(x, y) & 0xFFFFFF) != (shifted.pixel(x + 20, y) & 0xFFFFFF)) ++diff;
      int cutOff = 0;  // ink the picture could not hold
      for (int y = 0; y < shifted.height(); ++y)
        for (int x = 0; x < 20; ++x)
          if (qGray(shifted.pixel(x, y)) < 128) ++cutOff;
      EXPECT_EQ(diff, 0) << what;
      EXPECT_EQ(cutOff, 0) << what;
      if (formatOne) {
        // Leading digit in the 8 pixels left of the bars; groups at 4 and 50.
        EXPECT_LE(probe.canvas().TextWidth(code.left(1)), 8) << what;
        EXPECT_LE(probe.canvas().TextWidth(code.mid(1, 6)), 46) << what;
        EXPECT_LE(50 + probe.canvas().TextWidth(code.mid(7)), 95) << what;
      } else {
        // Centred under the 95 modules without reaching past either end.
        EXPECT_LE(probe.canvas().TextWidth(code), 95) << what;
      }
    }
  }
}

// The barcode recorded as its modules gives the preview the very picture
// the control draws, and a printer what the preview shows: its bars and
// the ink of its digits together are the picture's black pixels, cut at
// the cell's bottom alike.
TEST_F(LabelLayoutTest, ModulesShowWhatTheControlDraws) {
  struct Case {
    QString code;
    bool formatOne;
    int shownRows;
  };
  const Case cases[] = {
      {"6901028095884", true, labelprint::kScratchHeight},
      {"6901028095884", false, labelprint::kScratchHeight},
      {"6901028095884", true, 46},  // cut through the digits
      {"AB-1234xyz", false, labelprint::kScratchHeight},
      {"AB-1234xyz", true, 20},  // cut through the bars
  };
  for (const Case &c : cases) {
    const std::string what = c.code.toStdString() +
                             (c.formatOne ? ", format one" : ", format two") + ", " +
                             std::to_string(c.shownRows) + " rows";
    labelprint::ConfigureLabelBarcode(control);
    control.SetTextPosition(c.formatOne ? barcode::tpBottomLeft : barcode::tpBottomCenter);
    layout.Fbarformated = c.formatOne;
    ASSERT_TRUE(layout.DrawBarcode(c.code)) << what;
    TBarcodeModules modules = layout.Barcode2;
    modules.shownRows = c.shownRows;
    const QImage drawn = scratch.Image();
    const QImage preview = modules.Picture().Image().convertToFormat(QImage::Format_RGB32);
    const QImage digits = modules.TextPicture().Image();
    ASSERT_EQ(preview.size(), drawn.size()) << what;
    QImage printed(drawn.size(), QImage::Format_RGB32);
    printed.fill(Qt::white);
    for (const QRect &bar : modules.ShownBars())
      for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
          ASSERT_NE(printed.pixel(x, y), qRgb(0, 0, 0)) << what << ": bars overlap at " << x;
          printed.setPixel(x, y, qRgb(0, 0, 0));
        }
    int differ = 0, differPrinted = 0, inkBelowCut = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const bool shown = y < c.shownRows && qGray(drawn.pixel(x, y)) < 128;
        const bool black = qGray(preview.pixel(x, y)) < 128;
        if (shown != black) ++differ;
        if (black != (printed.pixel(x, y) == qRgb(0, 0, 0) || qGray(digits.pixel(x, y)) < 128))
          ++differPrinted;
        if (y >= c.shownRows && black) ++inkBelowCut;
      }
    EXPECT_EQ(differ, 0) << what << ": the preview's picture is not the control's";
    EXPECT_EQ(differPrinted, 0) << what << ": bars and digits are not the preview's picture";
    EXPECT_EQ(inkBelowCut, 0) << what;
  }
}

// pdftotext gives back exactly the characters sent, with no compatibility
// folding: 衣 子 小 长 are ideographs, not the radicals ⾐ ⼦ ⼩ ⻓.
TEST_F(LabelLayoutTest, PdfTextIsExactlyThePrintedText) {
  layout.Fgongmi = "小长店";
  const QStringList lines{"品名:衬衣", "儿子的衣服", "小号长袖", "产地:长沙"};
  Print({"6901028095884;" + lines.join(';') + ";单价:12.50", "-;衣子小长;-"});
  const QString raw = pdfjudge::Run("pdftotext", {"-layout", pdf, "-"});
  for (const QChar ch : raw)
    EXPECT_FALSE(ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF)
        << "radical U+" << QString::number(ch.unicode(), 16).toStdString() << " in the text";
  for (const QString &line : lines + QStringList{"衣子小长", "小长店", "单价:12.50"})
    EXPECT_TRUE(raw.contains(line)) << line.toStdString() << " missing from\n" << raw.toStdString();
}
