// The label printer languages: a label's dots written as TSPL and ZPL II and
// read back by a reader written from the manuals (polarity, place, odd
// widths, the ZPL compression), the page image taken to dots, and the
// printers' status answers.
#include "platform/LabelCommands.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "LabelCommandReader.h"
#include "platform/LabelPrinterDevice.h"

using platform::LabelDots;

namespace {

// Rows are padded to whole bytes, so a width of 13 gives 2 bytes per row; every dot starts without
// ink.
LabelDots Blank(int width, int height) {
  LabelDots d;
  d.width = width;
  d.height = height;
  d.bytesPerRow = (width + 7) / 8;
  d.bits = QByteArray(qsizetype(d.bytesPerRow) * height, '\0');
  return d;
}

// The most significant bit is the leftmost dot: x = 9 sets bit 0x40 of byte 1.
void Ink(LabelDots &d, int x, int y) {
  d.bits[qsizetype(y) * d.bytesPerRow + x / 8] =
      char(d.bits[qsizetype(y) * d.bytesPerRow + x / 8] | (0x80 >> (x % 8)));
}

bool InkAt(const LabelDots &d, int x, int y) {
  return d.bits[qsizetype(y) * d.bytesPerRow + x / 8] & (0x80 >> (x % 8));
}

// Where the reader's label and the written dots differ, "" when nowhere.
std::string Differences(const LabelDots &written, const labelreader::Dots &read) {
  std::string out;
  // Only the written area is compared, and a dot outside the reader's label counts as no ink; the
  // list of differing dots stops growing at about 200 characters.
  for (int y = 0; y < written.height; ++y)
    for (int x = 0; x < written.width; ++x) {
      const bool r = read.Inside(x, y) && read.At(x, y);
      if (r != InkAt(written, x, y) && out.size() < 200)
        out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return out;
}

// Only the language is set; every other profile field keeps its default.
platform::LabelPrinterProfile Profile(platform::LabelLanguage language) {
  platform::LabelPrinterProfile p;
  p.language = language;
  return p;
}

}  // namespace

TEST(LabelCommands, DotsComeBackWhereTheyWereInBothLanguages) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> ink;
    const char *origin;
  };
  // The corner dots check placement at both ends, and dots 7 and 8 of the 13-wide label fall on
  // either side of a byte boundary.
  const Case cases[] = {
      {320, 240, {}, "a label without ink"},
      {320, 240, {{0, 0}}, "the top-left dot alone"},
      {320, 240, {{319, 239}}, "the bottom-right dot alone"},
      {13, 5, {{12, 4}, {0, 2}, {7, 0}, {8, 0}}, "a width that is no whole byte"},
      {320, 240, {{100, 50}, {101, 50}, {102, 51}, {200, 180}}, "ink in the middle only"},
  };
  for (const auto language : {platform::LabelLanguage::Tspl, platform::LabelLanguage::Zpl}) {
    const bool zpl = language == platform::LabelLanguage::Zpl;
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(zpl ? "ZPL " : "TSPL ") + c.origin);
      LabelDots dots = Blank(c.width, c.height);
      for (const auto &[x, y] : c.ink) Ink(dots, x, y);
      // The TSPL page is as large as SIZE says in whole dots of 203 dpi.
      platform::LabelCommandWriter writer(Profile(language),
                                          QSizeF(c.width * 25.4 / 203, c.height * 25.4 / 203));
      QByteArray out;
      writer.AppendJobStart(out);
      // Three copies are asked for, and the reader must report exactly 3.
      writer.AppendLabel(out, dots, 3);
      const labelreader::Job job =
          zpl ? labelreader::ReadZpl(out) : labelreader::ReadTspl(out, 203);
      ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
      // Each command the reader does not recognise is listed in unknown, so this list must be
      // empty.
      EXPECT_TRUE(job.unknown.isEmpty()) << job.unknown.join(" | ").toStdString();
      ASSERT_EQ(job.labels.size(), 1);
      EXPECT_EQ(job.labels[0].copies, 3);
      EXPECT_EQ(Differences(dots, job.labels[0].dots), "");
    }
  }
}

TEST(LabelCommands, ZplCompressionReadsBackRowForRow) {
  // Rows chosen for each rule of the compression; the origin says which.
  struct Case {
    std::vector<QByteArray> rows;
    const char *origin;
  };
  // Each row is 250 bytes, which is 500 hex digits.
  const QByteArray zeros(250, '\0'), ones(250, '\xff');
  QByteArray runs(250, '\x11');  // 500 digits of one kind: counts past 400
  runs[249] = '\x12';
  QByteArray mixed(250, '\0');
  mixed[0] = '\x80';
  mixed[3] = '\x0f';
  QByteArray onesTail = ones;
  onesTail[0] = '\x70';
  const Case cases[] = {
      {{zeros}, "a white row is one comma"},
      {{ones}, "a black row is one exclamation mark"},
      {{runs}, "a run of 499 digits"},
      {{mixed, mixed, mixed, zeros, mixed}, "rows repeating the one above"},
      {{onesTail, zeros, onesTail}, "a row ending in ones"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.origin);
    QByteArray data;
    for (const QByteArray &r : c.rows) data += r;
    // The row width of 250 bytes must match what the reader is given.
    const QByteArray text = platform::ZplCompressedHex(data.constData(), int(c.rows.size()), 250);
    QString error;
    const QByteArray back = labelreader::ZplHexRows(text, 250, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(back.toHex().toStdString(), data.toHex().toStdString()) << text.toStdString();
    // Compression that pays: never more than the plain hex digits.
    EXPECT_LE(text.size(), data.size() * 2);
  }
  // Random rows, many of them alike.
  std::mt19937 random(7);
  QByteArray data;
  for (int r = 0; r < 60; ++r) {
    QByteArray row(17, '\0');
    // About one byte in four is random; the rest are 0x00 or 0xff, which gives long runs.
    for (char &b : row) b = char(random() % 4 == 0 ? random() : (random() % 2 ? 0 : 0xff));
    // Every row with r % 3 == 1 copies the 17 bytes before it, so repeats of the row above occur
    // throughout.
    data += r % 3 == 1 ? data.right(17) : row;
  }
  QString error;
  const QByteArray text = platform::ZplCompressedHex(data.constData(), 60, 17);
  EXPECT_EQ(labelreader::ZplHexRows(text, 17, &error).toHex().toStdString(),
            data.toHex().toStdString());
}

TEST(LabelCommands, APageImageBecomesInkWhereDarkerThanMidGrey) {
  // A width of 21 needs 3 bytes per row, and the last byte has 3 dots of padding.
  QImage page(21, 3, QImage::Format_Grayscale8);
  page.fill(255);
  // Grey 127 becomes ink and 128 does not, so the cut lies between these two values.
  page.setPixel(0, 0, qRgb(127, 127, 127));  // ink
  page.setPixel(1, 0, qRgb(128, 128, 128));  // none
  page.setPixel(20, 2, qRgb(0, 0, 0));       // ink, past the last whole byte
  page.setPixel(9, 1, qRgb(10, 10, 10));     // ink, inside a run of eight
  const LabelDots dots = LabelDots::FromImage(page);
  EXPECT_EQ(dots.bytesPerRow, 3);
  EXPECT_TRUE(InkAt(dots, 0, 0));
  EXPECT_FALSE(InkAt(dots, 1, 0));
  EXPECT_TRUE(InkAt(dots, 20, 2));
  EXPECT_TRUE(InkAt(dots, 9, 1));
  int ink = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 21; ++x) ink += InkAt(dots, x, y);
  // Exactly the three dark pixels became ink, and nothing else.
  EXPECT_EQ(ink, 3);
  // Bits past the width stay 0.
  EXPECT_EQ(static_cast<unsigned char>(dots.bits[2 * 3 + 2]), 0x08);
  // A colour page is taken to grey first: dark red is ink, light yellow not.
  QImage colour(8, 1, QImage::Format_RGB32);
  colour.fill(Qt::white);
  colour.setPixel(2, 0, qRgb(120, 0, 0));
  colour.setPixel(3, 0, qRgb(255, 255, 120));
  const LabelDots c = LabelDots::FromImage(colour);
  // Only x = 2 (dark red) is inked, which is bit 0x20; the light yellow at x = 3 is not.
  EXPECT_EQ(static_cast<unsigned char>(c.bits[0]), 0x20);
}

TEST(LabelCommands, InkBoxHoldsEveryInkDotInWholeBytes) {
  LabelDots d = Blank(64, 20);
  // A label without ink gives a box of 0 rows.
  EXPECT_EQ(platform::InkBoxOf(d).rows, 0);
  Ink(d, 9, 3);
  Ink(d, 30, 11);
  // Ink at (9,3) and (30,11) spans rows 3 to 11, which is 9 rows, and bytes 9/8 = 1 through 30/8 =
  // 3, which is 3 bytes from byte 1.
  const platform::InkBox box = platform::InkBoxOf(d);
  EXPECT_EQ(box.firstRow, 3);
  EXPECT_EQ(box.rows, 9);
  EXPECT_EQ(box.firstByte, 1);
  EXPECT_EQ(box.bytes, 3);
}

TEST(LabelCommands, StatusAnswersNameWhatStopsThePrinter) {
  struct Case {
    QByteArray answer;
    bool zpl, answered;
    QString problem;
  };
  // A ZPL answer is three frames, each between 0x02 and 0x03 and ending in CR LF; each failing
  // case below changes one field of one frame.
  const QByteArray ready1 =
      "\x02"
      "030,0,0,0240,000,0,0,0,000,0,0,0\x03\r\n";
  const QByteArray ready2 =
      "\x02"
      "001,0,0,0,0,2,4,0,00000000,1,000\x03\r\n";
  const QByteArray third =
      "\x02"
      "1234,0\x03\r\n";
  // The TSPL answer is one byte, and 0x05 = 0x04 | 0x01 gives both problem texts joined by a
  // comma; an empty, cut-short or garbled answer counts as no answer.
  const Case cases[] = {
      {QByteArray(1, '\0'), false, true, ""},
      {QByteArray(1, '\x20'), false, true, ""},  // printing: the job waits its turn
      {QByteArray(1, '\x04'), false, true, "打印机缺纸"},
      {QByteArray(1, '\x01'), false, true, "打印头打开"},
      {QByteArray(1, '\x10'), false, true, "打印机处于暂停状态"},
      {QByteArray(1, '\x05'), false, true, "打印机缺纸，打印头打开"},
      {QByteArray(1, '\x02'), false, true, "卡纸"},
      {QByteArray(), false, false, ""},
      {ready1 + ready2 + third, true, true, ""},
      {"\x02"
       "030,1,0,0240,000,0,0,0,000,0,0,0\x03\r\n" +
           ready2 + third,
       true, true, "打印机缺纸"},
      {"\x02"
       "030,0,1,0240,000,0,0,0,000,0,0,0\x03\r\n" +
           ready2 + third,
       true, true, "打印机处于暂停状态"},
      {ready1 +
           "\x02"
           "001,0,1,0,0,2,4,0,00000000,1,000\x03\r\n" +
           third,
       true, true, "打印头打开"},
      // Ribbon out matters only in thermal transfer mode.
      {ready1 +
           "\x02"
           "001,0,0,1,0,2,4,0,00000000,1,000\x03\r\n" +
           third,
       true, true, ""},
      {ready1 +
           "\x02"
           "001,0,0,1,1,2,4,0,00000000,1,000\x03\r\n" +
           third,
       true, true, "碳带用完"},
      {"\x02"
       "030,1,0",
       true, false, ""},  // cut short
      {"garbage", true, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer.toHex().toStdString());
    const platform::LabelPrinterState s =
        c.zpl ? platform::ReadZplStatus(c.answer) : platform::ReadTsplStatus(c.answer);
    EXPECT_EQ(s.answered, c.answered);
    EXPECT_EQ(s.problem.toStdString(), c.problem.toStdString());
  }
}
