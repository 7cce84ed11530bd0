// PDF pages at their exact size: the page box the PDF writer states in
// whole points is replaced by the exact one on the way to the file, judged
// by pdfinfo's boxes and by Ghostscript and poppler reading the file back
// without a complaint (the cross-reference table still fits).
#include "platform/ExactPageBox.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/PrinterDevice.h"

namespace {

struct Tool {
  int status = -1;
  QString out, err;
};
Tool RunTool(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// pdfinfo's MediaBox of page 1: left, bottom, right, top in points.
QList<double> MediaBox(const QString &pdf) {
  const Tool t = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdf});
  const auto m = QRegularExpression(QStringLiteral(R"(MediaBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))"))
                     .match(t.out);
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
          m.captured(4).toDouble()};
}

}  // namespace

TEST(ExactPageBox, PdfPagesStateTheExactPaperSize) {
  struct Row {
    const char *what;
    int paperCode;
    int orientation;
    QSizeF customMm;
    double widthPt, heightPt;
  } rows[] = {
      {"A4", 9, platform::kOrientationPortrait, {}, 595.2756, 841.8898},
      {"A4 landscape", 9, platform::kOrientationLandscape, {}, 841.8898, 595.2756},
      {"letter, whole points already", 1, platform::kOrientationPortrait, {}, 612, 792},
      {"40 x 30 mm label", platform::kPaperCodeCustom, platform::kOrientationPortrait,
       QSizeF(40, 30), 113.3858, 85.0394},
      {"100 x 150 mm label", platform::kPaperCodeCustom, platform::kOrientationPortrait,
       QSizeF(100, 150), 283.4646, 425.1969},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    platform::PdfFileDevice d(pdf, 203);
    platform::DeviceSettings s;
    s.paperCode = r.paperCode;
    s.orientationCode = r.orientation;
    s.customSizeMm = r.customMm;
    d.ApplySettings(s);
    ASSERT_TRUE(d.BeginDoc(QStringLiteral("box")));
    // A bar at the page's top-left corner, on whole dots.
    d.Painter()->fillRect(QRect(0, 0, 20, 40), Qt::black);
    ASSERT_TRUE(d.NewPage());
    d.Painter()->fillRect(QRect(0, 0, 20, 40), Qt::black);
    ASSERT_TRUE(d.EndDoc()) << d.LastError().toStdString();

    const QList<double> box = MediaBox(pdf);
    ASSERT_EQ(box.size(), 4);
    // (pdfinfo gives hundredths of a point)
    EXPECT_NEAR(box[2] - box[0], r.widthPt, 0.006);
    EXPECT_NEAR(box[3] - box[1], r.heightPt, 0.006);
    // Both readers take the file as it is, with no repair of its table.
    const Tool info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.err.isEmpty()) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Pages:           2")));
    const Tool gs = RunTool(
        QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
         QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pbmraw"), QStringLiteral("-r203"),
         QStringLiteral("-sOutputFile=") + dir.filePath(QStringLiteral("p%d.pbm")), pdf});
    EXPECT_EQ(gs.status, 0);
    EXPECT_FALSE(gs.out.contains(QStringLiteral("rror")) || gs.err.contains(QStringLiteral("rror")))
        << gs.out.toStdString() << gs.err.toStdString();
    // The page's content stays where it was drawn: the bar is the left 20
    // dots of the page at the writer's resolution, and its top 40 rows
    // within one (a renderer rounds a page of a fraction of a dot's height
    // to whole rows from its foot).
    QImage page(dir.filePath(QStringLiteral("p1.pbm")));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(page.pixel(0, 20)), 0);
    EXPECT_EQ(qGray(page.pixel(19, 20)), 0);
    EXPECT_EQ(qGray(page.pixel(20, 20)), 255) << "one dot right of the bar";
    EXPECT_EQ(qGray(page.pixel(10, 38)), 0);
    EXPECT_EQ(qGray(page.pixel(10, 41)), 255) << "two dots below the bar";
  }
}

TEST(ExactPageBox, BoxesSplitAcrossWritesAreMendedAndNothingElseChanges) {
  // What the writer sends, in the shape it has (compressed streams between
  // page dictionaries), with a box that is not a page size it was given.
  const QByteArray page = "3 0 obj\n<<\n/Type /Page\n/MediaBox [0 0 595.000000 842.000000]\n>>\n";
  QByteArray document = "%PDF-1.4\n" + page + "stream\n\x01\x02/MediaBox [0 0 1 2]\nendstream\n" +
                        page + "\n/MediaBox [0 0 612.000000 792.000000]\n" + page +
                        "xref\n0 4\ntrailer\n%%EOF\n";
  QByteArray whole;
  for (int chunk : {1, 2, 7, 13, 64, 95, 96, 97, 500, 100000}) {
    SCOPED_TRACE(chunk);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    platform::ExactPageBox box(&out, QSizeF(595.2756, 841.8898));
    for (qsizetype at = 0; at < document.size(); at += chunk)
      ASSERT_EQ(box.write(document.mid(at, chunk)),
                std::min<qsizetype>(chunk, document.size() - at));
    ASSERT_TRUE(box.Finish());
    const QByteArray written = out.data();
    EXPECT_EQ(written.size(), document.size()) << "no byte moves";
    EXPECT_EQ(written.count("/MediaBox [0 0.1102 595.2756 842    ]"), 3);
    EXPECT_TRUE(written.contains("/MediaBox [0 0 612.000000 792.000000]")) << "not this page size";
    EXPECT_TRUE(written.contains("\x02/MediaBox [0 0 1 2]")) << "not at a line's start";
    if (whole.isEmpty()) whole = written;
    EXPECT_EQ(written, whole);
  }
}
