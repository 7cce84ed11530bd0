// Text on a PDF page written in runs (Canvas::SetTextBatching) against the
// same calls drawn one by one: pdftotext -bbox finds every word at the same
// place, pdftotext reads the same text, and pdftoppm gives the same pixels,
// so the runs keep positions, fonts, colours, spaces and what is drawn over
// the text.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/Canvas.h"
#include "platform/Font.h"

using namespace platform;

namespace {

QByteArray Output(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return QByteArray();
  return p.readAllStandardOutput();
}

// Labels of the kind a label job prints: a rule, lines of Chinese and Latin
// text in two sizes and bold, a column of single dots down each side, a
// red line, and a white box drawn over one line after it.
void DrawPage(Canvas &c, int page) {
  c.brush().style = bsClear;
  for (int label = 0; label < 4; ++label) {
    const int x0 = 150 + (label % 2) * 1200, y0 = 100 + (label / 2) * 960 + page * 40;
    c.font().SetStyle(0);
    c.font().SetColor(clBlack);
    c.font().SetSize(8);
    c.TextOut(x0, y0, QStringLiteral("-  -  -  -  -  -  -  -  -"));
    const QStringList lines = {QStringLiteral("编号:%1").arg(label + 10 * page, 5, 10, QChar('0')),
                               QStringLiteral("品名:衬衣"), QStringLiteral("型号:XL-%1").arg(label),
                               QStringLiteral("产地:本地服装厂")};
    int y = y0;
    for (const QString &line : lines) c.TextOut(x0 + 60, y += 90, line);
    c.font().SetSize(9);
    c.font().SetStyle(fsBold);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("单价:12.50"));
    c.font().SetStyle(0);
    c.font().SetSize(8);
    c.font().SetColor(clRed);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("红色 Red"));
    c.font().SetColor(clBlack);
    c.TextOut(x0 + 60, y += 90, QStringLiteral("遮住 covered"));
    c.brush().color = clWhite;
    c.brush().style = bsSolid;
    c.FillRect(QRect(x0 + 60, y, 200, 60));  // over the start of that line
    c.brush().style = bsClear;
    c.font().SetSize(5);
    for (int x : {x0, x0 + 1000})
      for (int k = 1; k <= 18; ++k) c.TextOut(x, y0 + 48 * k, QStringLiteral("."));
  }
}

QString WritePdf(const QString &folder, bool batched) {
  const QString path =
      folder + (batched ? QStringLiteral("/runs.pdf") : QStringLiteral("/one.pdf"));
  QPdfWriter writer(path);
  writer.setResolution(600);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setCreator(QStringLiteral("test"));
  QPainter painter(&writer);
  Canvas c(&painter);
  for (int page = 0; page < 2; ++page) {
    if (page > 0) {
      c.FlushText();  // as the printer device does before a new sheet
      writer.newPage();
    }
    c.SetTextBatching(batched);
    DrawPage(c, page);
  }
  c.SetTextBatching(false);
  painter.end();
  return path;
}

}  // namespace

TEST(CanvasPdfTextTest, TextRunsLandWhereSingleTextsLand) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString one = WritePdf(dir.path(), false), runs = WritePdf(dir.path(), true);

  // The creation date is the only line allowed to differ.
  static const QRegularExpression date(QStringLiteral("<meta name=\"CreationDate\"[^\n]*\n"));
  QString wordsOne = QString::fromUtf8(Output("pdftotext", {"-bbox", one, "-"}));
  QString wordsRuns = QString::fromUtf8(Output("pdftotext", {"-bbox", runs, "-"}));
  wordsOne.remove(date);
  wordsRuns.remove(date);
  ASSERT_TRUE(wordsOne.contains(QStringLiteral(">编号:00013</word>"))) << qPrintable(wordsOne);
  ASSERT_TRUE(wordsOne.contains(QStringLiteral(">:12.50</word>"))) << qPrintable(wordsOne);
  EXPECT_EQ(wordsOne.count(QStringLiteral(">.</word>")), 2 * 4 * 2 * 18);
  EXPECT_EQ(wordsRuns, wordsOne);
  // Spaces are not drawn in runs; the text read back has them all the same.
  const QString textOne = QString::fromUtf8(Output("pdftotext", {one, "-"}));
  EXPECT_TRUE(textOne.contains(QStringLiteral("红色 Red"))) << qPrintable(textOne);
  EXPECT_EQ(QString::fromUtf8(Output("pdftotext", {runs, "-"})), textOne);
  EXPECT_EQ(QString::fromUtf8(Output("pdftotext", {"-layout", runs, "-"})),
            QString::fromUtf8(Output("pdftotext", {"-layout", one, "-"})));

  for (int page : {1, 2}) {
    const QStringList args = {
        "-r", "150", "-gray", "-f", QString::number(page), "-l", QString::number(page)};
    const QByteArray pixelsOne = Output("pdftoppm", args + QStringList{one});
    const QByteArray pixelsRuns = Output("pdftoppm", args + QStringList{runs});
    ASSERT_FALSE(pixelsOne.isEmpty());
    EXPECT_TRUE(pixelsRuns == pixelsOne) << "page " << page << " looks different";
  }
  // The runs make the file smaller: fewer text objects for the same text.
  EXPECT_LT(QFile(runs).size(), QFile(one).size());
}
